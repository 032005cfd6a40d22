import { useTranslation } from 'react-i18next';
import { Button, HStack, pushToast, Surface, Text, VStack } from '../components';
import { formatClaimCode } from './claim-code.ts';
import './fleet.css';

export interface IssuedClaim {
  code: string;
  expires_at: string;
  /** The register the code moves to another computer; null for a new register. */
  movingLabel: string | null;
}

/** A claim code just issued, to read out or copy to the computer that will type it. */
export function ClaimCodeNotice({ claim, onDone }: { claim: IssuedClaim; onDone: () => void }) {
  const { t } = useTranslation();
  const shown = formatClaimCode(claim.code);
  const copy = () =>
    navigator.clipboard.writeText(shown).then(
      () => pushToast({ message: t('register.code_copied'), tone: 'positive' }),
      () => pushToast({ message: t('register.code_copy_failed'), tone: 'error' }),
    );
  return (
    <Surface tone="subtle" testId="claim-issued">
      <VStack gap="sm">
        <Text>{claim.movingLabel === null ? t('register.code_issued_new') : t('register.code_issued_move', { label: claim.movingLabel })}</Text>
        <HStack gap="md" wrap>
          <output className="tv-claim-code" data-testid="claim-issued-code">
            {shown}
          </output>
          <Button variant="secondary" size="sm" onClick={() => void copy()} testId="claim-copy">
            {t('register.code_copy')}
          </Button>
          <Button variant="ghost" size="sm" onClick={onDone}>
            {t('register.code_done')}
          </Button>
        </HStack>
        <Text size="caption" tone="muted">
          {t('register.code_expires')}
        </Text>
      </VStack>
    </Surface>
  );
}
