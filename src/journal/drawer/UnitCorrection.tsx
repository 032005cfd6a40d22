import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, DialogActions, HStack, RadioCards, Spinner, Text, VStack } from '../../components';
import { keyFor } from '../../errors/code-table.ts';
import { startReissue } from '../../invoices/billing/reissue-runs.ts';
import type { SaleDrawerState } from './drawer-slots.ts';
import type { SaleRecordLine, SaleUnit } from './sale-record.api.ts';
import { correctSaleUnits, UNIT_CORRECTION_REFUSALS, useSellableUnits } from './unit-correction.api.ts';

/** "Corriger" beside a sold unit: another sellable unit of the same article and variant takes its place on the sale. */
export function UnitCorrectAction({ state, unit, line }: { state: SaleDrawerState; unit: SaleUnit; line: SaleRecordLine }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  if (unit.returned || unit.traded_in) return null;
  return (
    <>
      <Button variant="link" size="sm" onClick={() => setOpen(true)} testId="sale-unit-correct">
        {t('journal.drawer_unit_correct')}
      </Button>
      {open && <UnitPicker state={state} unit={unit} line={line} onClose={() => setOpen(false)} />}
    </>
  );
}

function UnitPicker({ state, unit, line, onClose }: { state: SaleDrawerState; unit: SaleUnit; line: SaleRecordLine; onClose(): void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const units = useSellableUnits(line.product_id, line.variant_id ?? null, true);
  const [chosen, setChosen] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const invoice = state.sale?.invoice ?? null;
  const others = (units.data ?? []).filter((candidate) => candidate.id !== unit.tracked_item_id);

  const save = async (reissue = false) => {
    if (busy || !chosen) return;
    setBusy(true);
    setFailure(null);
    try {
      await correctSaleUnits(state.saleId, [{ sale_line_unit_id: unit.id, tracked_item_id: chosen }]);
      await Promise.all(['sale-detail', 'journal', 'sellable-units'].map((family) => client.invalidateQueries({ queryKey: [family] })));
      if (reissue && invoice) void startReissue(client, state.saleId, invoice.id);
      onClose();
    } catch (error) {
      setFailure(t(keyFor(UNIT_CORRECTION_REFUSALS, error)));
      setConfirming(false);
      setBusy(false);
    }
  };
  // An invoiced sale's correction goes through a confirmation: the invoice keeps the old unit.
  const confirm = () => (invoice && !confirming ? setConfirming(true) : void save());

  return (
    <Dialog
      open
      onClose={onClose}
      dismissible={!busy}
      title={t('journal.drawer_unit_title', { identifier: unit.identifier })}
      testId="sale-unit-picker"
      footer={
        <HStack justify="flex-end">
          {confirming && (
            <Button variant="outline" disabled={busy} onClick={() => void save(true)} testId="sale-unit-save-reissue">
              {t('journal.payment_correction_submit_invoice')}
            </Button>
          )}
          <DialogActions
            cancelLabel={t('journal.drawer_note_cancel')}
            onCancel={onClose}
            confirmLabel={t(confirming ? 'journal.drawer_unit_confirm' : 'journal.drawer_unit_save')}
            onConfirm={confirm}
            busy={busy}
            confirmDisabled={!chosen}
            confirmTestId="sale-unit-save"
          />
        </HStack>
      }
    >
      <VStack gap="md">
        {units.isPending ? (
          <Spinner />
        ) : others.length === 0 ? (
          <Text tone="muted">{t('journal.drawer_unit_none')}</Text>
        ) : (
          <RadioCards value={chosen} onChange={setChosen} options={others.map((candidate) => ({ value: candidate.id, label: candidate.identifier, testId: 'sale-unit-option' }))} />
        )}
        {invoice && <Callout tone={confirming ? 'warning' : 'info'} testId="sale-unit-invoiced">{t('journal.drawer_unit_invoiced', { number: invoice.number })}</Callout>}
        {failure && <Callout tone="error" testId="sale-unit-failure">{failure}</Callout>}
      </VStack>
    </Dialog>
  );
}
