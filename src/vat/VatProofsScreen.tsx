import { stockDocumentTypes } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, ConfirmDialog, Field, Select, Text, pushToast, type BadgeTone } from '../components';
import { saveDocument } from '../documents/document.service';
import type { Field as Column } from '../list-view/columns.ts';
import { DataTable } from '../list-view/DataTable';
import { activeCurrency, formatMoney, formatPercentage, shopTimeZone } from '../money';
import { useViewer } from '../services/session-queries.ts';
import { deadlineText, monthAround, regularisationFigures } from './proof-figures.ts';
import {
  proveVatProof,
  regulariseVatProof,
  useVatProofs,
  VAT_PROOF_STATUSES,
  vatProofDocument,
  vatRecapCsv,
  type VatProof,
  type VatProofFilter,
} from './vat-proofs.api.ts';
import '../cash/movements/movements.css';
import './vat-proofs.css';

const STATUS_TONES: Record<VatProof['status'], BadgeTone> = { awaiting: 'warning', proven: 'success', regularised: 'neutral' };
const COUNTERS = ['overdue', 'awaiting', 'proven', 'regularised'] as const;
const proofKey = (proof: VatProof) => proof.id;

/** The export sales awaiting their proof of exit: attach it, or charge the VAT once it will not come. */
export function VatProofsScreen() {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const owner = useViewer()?.role === 'owner';
  const [filter, setFilter] = useState<VatProofFilter | 'all'>('all');
  const proofs = useVatProofs(filter === 'all' ? null : filter);
  const [regularising, setRegularising] = useState<VatProof | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const upload = useRef<HTMLInputElement>(null);
  const [attaching, setAttaching] = useState<VatProof | null>(null);
  const day = useCallback((iso: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeZone: shopTimeZone() }).format(new Date(iso)), [i18n.language]);
  const refresh = () => client.invalidateQueries({ queryKey: ['journal', 'vatProofs'] });

  const attach = async (proof: VatProof, file: File) => {
    if (!(stockDocumentTypes as readonly string[]).includes(file.type)) {
      pushToast({ message: t('vat_proof.error_type'), tone: 'error' });
      return;
    }
    setBusy(proof.id);
    try {
      await proveVatProof(proof.id, file);
      await refresh();
    } catch {
      pushToast({ message: t('vat_proof.error_upload'), tone: 'error' });
    } finally {
      setBusy(null);
    }
  };

  const showDocument = async (proof: VatProof) => {
    try {
      await saveDocument(await vatProofDocument(proof.id), `preuve-export-${proof.receipt_number}`);
    } catch {
      pushToast({ message: t('vat_proof.error_load'), tone: 'error' });
    }
  };

  const downloadRecap = async () => {
    try {
      const { from, to } = monthAround(new Date(), shopTimeZone());
      const file = await vatRecapCsv(from, to);
      await saveDocument(file.blob, file.name);
    } catch {
      pushToast({ message: t('vat_proof.error_recap'), tone: 'error' });
    }
  };

  const fields = useMemo<Column<VatProof>[]>(() => {
    const now = new Date();
    return [
      { id: 'sale', label: t('vat_proof.column_sale'), type: 'id', value: (row) => row.receipt_number, required: true, priority: 1, width: 80 },
      { id: 'date', label: t('vat_proof.column_date'), type: 'date', value: (row) => row.sold_at, render: (row) => day(row.sold_at), defaultVisible: true, priority: 1, width: 80 },
      { id: 'amount', label: t('vat_proof.column_amount_ht'), type: 'money', value: (row) => row.amount_ht_cents, render: (row) => formatMoney(row.amount_ht_cents), required: true, priority: 1, width: 90, align: 'end' },
      {
        id: 'status', label: t('vat_proof.column_status'), type: 'status', value: (row) => row.status, required: true, priority: 1, width: 104,
        render: (row) => <Badge tone={row.overdue ? 'danger' : STATUS_TONES[row.status]}>{t(`vat_proof.status_${row.status}`)}</Badge>,
      },
      {
        id: 'deadline', label: t('vat_proof.column_deadline'), type: 'date', value: (row) => row.deadline_at, required: true, priority: 1, width: 'flex',
        render: (row) => {
          if (row.status !== 'awaiting') return <Text tone="muted">{day(row.proven_at ?? row.regularised_at ?? row.deadline_at)}</Text>;
          const text = deadlineText(row, now);
          // Two lines in a narrow table rather than cut: the days left are what the owner looks for.
          return (
            <span className="tv-vat-proofs__deadline">
              <Text tone={row.overdue ? 'danger' : undefined}>{t(text.key, { date: day(row.deadline_at), days: text.days })}</Text>
            </span>
          );
        },
      },
      {
        id: 'outstanding', label: t('vat_proof.column_outstanding'), type: 'money', value: (row) => row.outstanding_vat_cents, defaultVisible: true, priority: 3, width: 80, align: 'end',
        render: (row) => formatMoney(row.outstanding_vat_cents),
      },
    ];
  }, [t, day]);

  const counts = proofs.data?.counts;
  return (
    <div className="tv-cash-movements" data-testid="vat-proofs">
      <Text tone="muted">{t('vat_proof.subtitle')}</Text>
      <div className="tv-vat-proofs__counters">
        {COUNTERS.map((counter) => (
          <div key={counter} className="tv-vat-proofs__counter" data-testid={`vat-proofs-count-${counter}`}>
            <Text size="section" weight="semibold" tone={counter === 'overdue' && (counts?.overdue ?? 0) > 0 ? 'danger' : undefined}>{counts?.[counter] ?? '–'}</Text>
            <Text tone="muted">{t(`vat_proof.count_${counter}`)}</Text>
          </div>
        ))}
      </div>
      <div className="tv-filter-bar">
        <Field label={t('vat_proof.filter_label')} width="sm">
          <Select
            size="sm"
            value={filter}
            onChange={setFilter}
            options={[
              { value: 'all' as const, label: t('vat_proof.filter_all') },
              { value: 'overdue' as const, label: t('vat_proof.count_overdue') },
              ...VAT_PROOF_STATUSES.map((value) => ({ value, label: t(`vat_proof.status_${value}`) })),
            ]}
            testId="vat-proofs-filter"
          />
        </Field>
        <div className="tv-cash-movements__actions">
          <Button size="sm" variant="ghost" onClick={() => void downloadRecap()} testId="vat-proofs-recap">
            {t('vat_proof.recap')}
          </Button>
        </div>
      </div>
      {proofs.isError && <Callout tone="error">{t('vat_proof.error_load')}</Callout>}
      <div className="tv-cash-movements__table">
        <DataTable
          label={t('vat_proof.title')}
          fields={fields}
          rows={proofs.data?.items ?? []}
          rowKey={proofKey}
          onOpen={() => {}}
          prefs={null}
          loading={proofs.isPending}
          empty={<Text tone="muted">{t('vat_proof.empty')}</Text>}
          rowActions={(row) => (
            <span className="tv-vat-proofs__actions">
              {row.status === 'awaiting' && (
                <Button size="sm" variant="link" disabled={busy !== null} onClick={() => { setAttaching(row); upload.current?.click(); }} testId="vat-proof-attach">
                  {t('vat_proof.attach')}
                </Button>
              )}
              {row.has_document && (
                <Button size="sm" variant="link" onClick={() => void showDocument(row)} testId="vat-proof-document">
                  {t('vat_proof.view_document')}
                </Button>
              )}
              {row.status === 'awaiting' && owner && (
                <Button size="sm" variant="link" tone="negative" disabled={busy !== null} onClick={() => setRegularising(row)} testId="vat-proof-regularise">
                  {t('vat_proof.regularise')}
                </Button>
              )}
            </span>
          )}
          rowActionsWidth={264}
          twoLines
          rowTestId="vat-proof-row"
        />
      </div>
      <input
        ref={upload}
        type="file"
        hidden
        accept={stockDocumentTypes.join(',')}
        data-testid="vat-proof-file"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file && attaching) void attach(attaching, file);
        }}
      />
      {regularising && <RegulariseDialog proof={regularising} onClose={() => setRegularising(null)} onDone={refresh} />}
    </div>
  );
}

function RegulariseDialog({ proof, onClose, onDone }: { proof: VatProof; onClose: () => void; onDone: () => Promise<unknown> }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const figures = regularisationFigures(proof, activeCurrency());
  const confirm = async () => {
    setBusy(true);
    try {
      await regulariseVatProof(proof.id);
      await onDone();
      onClose();
    } catch (error) {
      setFailure(t(String(error).includes('VAT_REGULARISATION_FORBIDDEN') ? 'vat_proof.error_not_owner' : 'vat_proof.error_regularise'));
      setBusy(false);
    }
  };
  return (
    <ConfirmDialog
      onClose={onClose}
      title={t('vat_proof.regularise_title', { receipt: proof.receipt_number })}
      testId="vat-proof-regularise-dialog"
      cancelLabel={t('vat_proof.cancel')}
      confirmLabel={t('vat_proof.regularise')}
      onConfirm={() => void confirm()}
      busy={busy}
      confirmTestId="vat-proof-regularise-confirm"
    >
      <Text>
        {t('vat_proof.regularise_confirm', {
          amount: formatMoney(figures.collectedCents),
          vat: formatMoney(figures.vatCents),
          rate: figures.rates.map(formatPercentage).join(', '),
        })}
      </Text>
      {failure && <Callout tone="error">{failure}</Callout>}
    </ConfirmDialog>
  );
}
