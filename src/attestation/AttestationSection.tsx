import type { AttestationMissingItem, AttestationState, OutdatedReason } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, HStack, Spinner, Text, VStack } from '../components';
import { diagnostics, UNKNOWN_VERSION } from '../services/diagnostics.service.ts';
import { useNavigation } from '../shell/navigation-state';
import { signatureFile, volet1File } from './attestation.api.ts';
import { attestationFailure } from './attestation-errors.ts';
import { deliverFile } from './deliver.ts';
import { SignDialog } from './SignDialog';
import { useAttestation } from './use-attestation.ts';
import './attestation.css';

const MISSING_SECTION: Readonly<Record<AttestationMissingItem, 'company' | 'establishment'>> = {
  company_legal_name: 'company',
  company_registration: 'company',
  site_registration: 'establishment',
  site_address: 'establishment',
};

/** The digest's ends, enough to compare it with the publisher's by eye. */
const shortDigest = (sha256: string): string => (sha256.length > 16 ? `${sha256.slice(0, 8)}…${sha256.slice(-8)}` : sha256);

function useDates() {
  const { i18n } = useTranslation();
  const dayFormat = new Intl.DateTimeFormat(i18n.language, { dateStyle: 'long', timeZone: 'UTC' });
  const instantFormat = new Intl.DateTimeFormat(i18n.language, { dateStyle: 'long' });
  return {
    day: (day: string) => dayFormat.format(new Date(`${day}T00:00:00Z`)),
    instant: (at: string) => instantFormat.format(new Date(at)),
  };
}

/** The conformity attestation: the publisher's part 1, the shop's part 2 and its signature. */
export function AttestationSection() {
  const { t } = useTranslation();
  const { query, adopt, reload } = useAttestation();
  const [signing, setSigning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const state = query.data ?? null;

  const download = async (file: () => Promise<{ name: string; blob: Blob }>) => {
    setFailure(null);
    try {
      await deliverFile(file());
    } catch (error) {
      const { key, reload: stale } = attestationFailure(error, 'download');
      setFailure(t(key));
      if (stale) void reload();
    }
  };

  if (query.isPending) return <Spinner />;
  if (!state) return <Callout tone="error">{t('attestation.load_failed')}</Callout>;
  return (
    <VStack gap="lg" className="tv-attestation">
      <Facts licence={state.licence_number} />
      {failure && <Callout tone="error" testId="attestation-failure">{failure}</Callout>}
      <Banner state={state} onSign={() => setSigning(true)} onDownload={(id) => void download(() => signatureFile(id))} />
      <PartOne state={state} onDownload={() => void download(volet1File)} />
      <PartTwo state={state} />
      <History state={state} onDownload={(id) => void download(() => signatureFile(id))} />
      <SignDialog open={signing} state={state} onClose={() => setSigning(false)} onSigned={(next) => { adopt(next); setSigning(false); }} onStale={reload} />
    </VStack>
  );
}

function Facts({ licence }: { licence: string }) {
  const { t } = useTranslation();
  const version = diagnostics.context()?.version ?? UNKNOWN_VERSION;
  return (
    <Text size="caption" tone="muted" as="p">
      <span data-testid="attestation-facts">{[t('attestation.facts_licence', { licence }), t('attestation.facts_version', { version }), 'CGI art. 286 I 3° bis'].join(' · ')}</span>
    </Text>
  );
}

const OUTDATED_KEYS: Readonly<Record<OutdatedReason, string>> = {
  new_version: 'attestation.outdated_new_version',
  legal_name: 'attestation.outdated_legal_name',
  company_registration: 'attestation.outdated_company_registration',
  site_registration: 'attestation.outdated_site_registration',
};

function Banner({ state, onSign, onDownload }: { state: AttestationState; onSign: () => void; onDownload: (id: string) => void }) {
  const { t } = useTranslation();
  const dates = useDates();
  const { navigate } = useNavigation();
  const latest = state.history[0];
  if (state.status === 'unavailable') return <Callout tone="warning" testId="attestation-banner">{t('attestation.unavailable')}</Callout>;
  if (state.status === 'signed' && latest) {
    return (
      <Card testId="attestation-banner" className="tv-attestation__banner tv-attestation__banner--signed">
        <VStack gap="sm">
          <Text weight="semibold">{t('attestation.signed_title', { date: dates.instant(latest.signed_at) })}</Text>
          <Text size="caption" tone="muted">{t('attestation.signed_body', { name: latest.signer_name, title: latest.signer_title })}</Text>
          <HStack gap="sm" wrap>
            <Button variant="secondary" size="sm" onClick={onSign} testId="attestation-correct">{t('attestation.correct')}</Button>
            <Button variant="outline" size="sm" onClick={() => onDownload(latest.id)} testId="attestation-download">{t('attestation.download')}</Button>
          </HStack>
        </VStack>
      </Card>
    );
  }
  const title = state.requirement === 'not_required' ? 'attestation.title_optional' : state.status === 'outdated' ? 'attestation.title_outdated' : 'attestation.title_required';
  const blocked = state.missing.length > 0;
  return (
    <Card testId="attestation-banner" className="tv-attestation__banner">
      <VStack gap="sm">
        <Text weight="semibold">{t(title)}</Text>
        {state.status === 'outdated' && state.outdated_reasons.map((reason) => (
          <Text key={reason} size="caption" tone="muted">{t(OUTDATED_KEYS[reason])}</Text>
        ))}
        {blocked && (
          <VStack gap="xs">
            <Text size="caption" tone="warning">{t('attestation.blocked_missing')}</Text>
            <ul className="tv-attestation__missing" data-testid="attestation-missing">
              {state.missing.map((item) => (
                <li key={item}>
                  <Text size="caption">{t(`attestation.missing_${item}`)}</Text>{' '}
                  <Button variant="link" size="xs" onClick={() => navigate({ screen: 'settings', section: MISSING_SECTION[item] })} testId={`attestation-missing-${item}`}>
                    {t(MISSING_SECTION[item] === 'company' ? 'attestation.complete_company' : 'attestation.complete_shop')}
                  </Button>
                </li>
              ))}
            </ul>
          </VStack>
        )}
        <HStack>
          <Button size="sm" disabled={blocked} onClick={onSign} testId="attestation-sign-open">
            {t(state.history.length > 0 ? 'attestation.sign_again' : 'attestation.sign_volet2')}
          </Button>
        </HStack>
      </VStack>
    </Card>
  );
}

function Row({ label, value, title }: { label: string; value: string; title?: string }) {
  return (
    <div className="tv-attestation__row">
      <Text size="caption" tone="muted">{label}</Text>
      <span title={title}><Text size="caption">{value}</Text></span>
    </div>
  );
}

function PartOne({ state, onDownload }: { state: AttestationState; onDownload: () => void }) {
  const { t } = useTranslation();
  const dates = useDates();
  const version = state.version;
  if (!version) return null;
  return (
    <Card testId="attestation-volet1">
      <VStack gap="sm">
        <Text weight="semibold">{t('attestation.volet1_title')}</Text>
        <Row label={t('attestation.volet1_version')} value={`v${version.version_root}.x`} />
        <Row label={t('attestation.volet1_signatory')} value={`${version.signatory_name}, ${version.signatory_title}`} />
        <Row label={t('attestation.volet1_date')} value={dates.day(version.signed_on)} />
        <div className="tv-attestation__row">
          <Text size="caption" tone="muted">SHA-256</Text>
          <span title={version.volet1_sha256} data-testid="attestation-digest"><Text size="caption" mono>{shortDigest(version.volet1_sha256)}</Text></span>
        </div>
        <HStack>
          <Button variant="outline" size="sm" onClick={onDownload} testId="attestation-volet1-download">{t('attestation.volet1_download')}</Button>
        </HStack>
      </VStack>
    </Card>
  );
}

function PartTwo({ state }: { state: AttestationState }) {
  const { t } = useTranslation();
  const latest = state.history[0];
  const none = t('attestation.not_given');
  return (
    <Card testId="attestation-volet2">
      <VStack gap="sm">
        <Text weight="semibold">{t('attestation.volet2_title')}</Text>
        <Row label={t('attestation.legal_name')} value={state.identity.legal_name ?? none} />
        <Row label={t('attestation.address')} value={state.identity.address ?? none} />
        <Row label={t('attestation.site_registration')} value={state.identity.site_registration ?? none} />
        <Row label={t('attestation.licence')} value={state.licence_number} />
        <Row label={t('attestation.signer')} value={latest ? `${latest.signer_name}, ${latest.signer_title}` : none} />
      </VStack>
    </Card>
  );
}

/** The signatures before the one standing: the newest is the banner's while it stands. */
function History({ state, onDownload }: { state: AttestationState; onDownload: (id: string) => void }) {
  const { t } = useTranslation();
  const dates = useDates();
  const earlier = state.status === 'signed' ? state.history.slice(1) : state.history;
  if (earlier.length === 0) return null;
  return (
    <Card testId="attestation-history">
      <VStack gap="sm">
        <Text weight="semibold">{t('attestation.history_title')}</Text>
        {earlier.map((entry) => (
          <HStack key={entry.id} justify="space-between" gap="sm">
            <Text size="caption">{[dates.instant(entry.signed_at), `v${entry.version_root}.x`, `${entry.signer_name}, ${entry.signer_title}`].join(' · ')}</Text>
            <Button variant="link" size="xs" onClick={() => onDownload(entry.id)} testId={`attestation-history-${entry.id}`}>{t('attestation.history_download')}</Button>
          </HStack>
        ))}
      </VStack>
    </Card>
  );
}
