import { ATTESTATION_FIELD_LIMITS, CERTIFICATION_TEXTS, CERTIFICATION_VERSION, type AttestationState } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, Field, HStack, Text, TextInput, VStack } from '../components';
import { attestationPreview, signAttestation } from './attestation.api.ts';
import { attestationFailure, type AttestationOperation } from './attestation-errors.ts';
import { deliverFile } from './deliver.ts';
import {
  fieldValue, isCertified, isPrefilled, previewRequest, signatureRequest, signingBlocker,
  type SignatureEdits, type SignatureField, type SigningBlocker,
} from './signing.ts';

const BLOCKER_KEYS: Partial<Record<SigningBlocker, string>> = {
  missing: 'attestation.blocked_missing',
  blank: 'attestation.blocked_blank',
  not_certified: 'attestation.blocked_certify',
};

interface SignDialogProps {
  open: boolean;
  state: AttestationState;
  onClose: () => void;
  onSigned: (state: AttestationState) => void;
  /** The state is no longer the service's: read it again. */
  onStale: () => void;
}

/** Part 2's signature: the five fields, the certification, a draft and the signature. */
export function SignDialog({ open, state, onClose, onSigned, onStale }: SignDialogProps) {
  const { t, i18n } = useTranslation();
  const [edits, setEdits] = useState<SignatureEdits>({});
  const [certifiedFor, setCertifiedFor] = useState<string | null>(null);
  const [busy, setBusy] = useState<AttestationOperation | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const blocker = signingBlocker(state, edits, certifiedFor);
  const version = state.version;

  const run = async (operation: AttestationOperation, action: () => Promise<void>) => {
    setBusy(operation);
    setFailure(null);
    try {
      await action();
    } catch (error) {
      const { key, reload } = attestationFailure(error, operation);
      setFailure(t(key));
      if (reload) onStale();
    } finally {
      setBusy(null);
    }
  };
  const preview = () => version && run('preview', () => deliverFile(attestationPreview(previewRequest({ ...state, version }, edits))));
  const sign = () =>
    version &&
    run('sign', async () => {
      const next = await signAttestation(signatureRequest({ ...state, version }, edits));
      setEdits({});
      onSigned(next);
    });

  const field = (name: SignatureField, type: 'text' | 'date' = 'text') => {
    const limit = type === 'text' ? ATTESTATION_FIELD_LIMITS[name as keyof typeof ATTESTATION_FIELD_LIMITS] : undefined;
    const inverted = name === 'in_use_since' && blocker === 'dates_inverted';
    return (
      <Field
        label={t(`attestation.field_${name}`)}
        hint={isPrefilled(state, edits, name) ? t('attestation.prefilled') : undefined}
        error={inverted ? t('attestation.dates_inverted') : undefined}
        testId={`attestation-field-${name}`}
      >
        <TextInput
          type={type}
          size="sm"
          value={fieldValue(state, edits, name)}
          maxLength={limit}
          onChange={(value) => setEdits((current) => ({ ...current, [name]: value }))}
          testId={`attestation-input-${name}`}
        />
      </Field>
    );
  };
  const blockerText = blocker && BLOCKER_KEYS[blocker];
  const certified = isCertified(state, certifiedFor);

  return (
    <Dialog
      open={open}
      onClose={onClose}
      width={560}
      title={t('attestation.sign_volet2')}
      testId="attestation-sign-dialog"
      footer={
        <HStack justify="space-between" gap="sm">
          <Text size="caption" tone="muted">{blockerText ? <span data-testid="attestation-blocker">{t(blockerText)}</span> : null}</Text>
          <HStack gap="sm">
            <Button variant="outline" disabled={!version || busy !== null} onClick={() => void preview()} testId="attestation-preview">
              {t('attestation.preview')}
            </Button>
            <Button disabled={blocker !== null || busy !== null} onClick={() => void sign()} testId="attestation-sign">
              {t('attestation.sign')}
            </Button>
          </HStack>
        </HStack>
      }
    >
      <VStack gap="md">
        {failure && <Callout tone="error" testId="attestation-sign-failure">{failure}</Callout>}
        {field('signer_name')}
        {field('signer_title')}
        {field('signed_place')}
        <div className="tv-attestation__dates">
          {field('acquired_on', 'date')}
          {field('in_use_since', 'date')}
        </div>
        <label className="tv-attestation__certify">
          <input
            type="checkbox"
            checked={certified}
            disabled={!version}
            onChange={(event) => setCertifiedFor(event.target.checked && version ? version.id : null)}
            data-testid="attestation-certify"
          />
          <span>
            <Text size="caption" weight="medium">{CERTIFICATION_TEXTS[CERTIFICATION_VERSION]}</Text>
            {!i18n.language.startsWith('fr') && (
              <span className="tv-attestation__translation" data-testid="attestation-certify-translation">
                <Text size="caption" tone="muted">{t('attestation.certification_translation')}</Text>
              </span>
            )}
          </span>
        </label>
      </VStack>
    </Dialog>
  );
}
