import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Field, HStack, Text, TextInput, VStack } from '../components';
import { useDocumentEmailSender, type EmailSenderHandle } from './document-email-sender.ts';
import { isEmailAddress } from '@tarvo/caisse-core';
import { knownAddressOf, sameAddress } from './email-address.ts';
import type { EmailTarget } from './email-targets.ts';
import { isUnderWay, progressLabel, sentText } from './send-labels.ts';

interface RecipientFieldProps {
  target: EmailTarget;
  /** The customer's address as the host holds it. */
  knownAddress?: string | null;
  note?: string;
  /** Offers "Changer l’adresse" beside the known address. */
  allowChange?: boolean;
  label?: string;
  /** A sender the host shares with other controls; the field's own otherwise. */
  sender?: EmailSenderHandle;
  /** Hands the address in use to the service even when it is the customer's own. */
  alwaysHandOver?: boolean;
  testId?: string;
}

/** Where a receipt or the product documents go: the customer's address at one press, or one typed in. */
export function RecipientField({ sender: shared, ...props }: RecipientFieldProps) {
  const own = useDocumentEmailSender(shared ? null : props.target);
  return <Recipient {...props} sender={shared ?? own} />;
}

/** Whether a typed address may be sent now. */
export function maySend(typed: string, sender: Pick<EmailSenderHandle, 'state'>): boolean {
  const { state } = sender;
  if (!isEmailAddress(typed) || isUnderWay(state)) return false;
  return !(state.kind === 'sent' && sameAddress(state.recipient, typed));
}

function Recipient({ knownAddress, note, allowChange = false, label, sender, alwaysHandOver = false, testId = 'recipient-field' }: Omit<RecipientFieldProps, 'sender'> & { sender: EmailSenderHandle }) {
  const { t } = useTranslation();
  const known = knownAddressOf(knownAddress);
  const [changing, setChanging] = useState(false);
  const [typed, setTyped] = useState('');
  // Once the cashier leaves the field or presses send, a malformed address says why nothing goes.
  const [checked, setChecked] = useState(false);
  const malformed = checked && typed.trim() !== '' && !isEmailAddress(typed);
  const input = useRef<HTMLInputElement>(null);
  const { state } = sender;
  const fieldShown = known === null || changing;

  const sendTyped = () => {
    setChecked(true);
    if (!maySend(typed, sender)) return;
    const address = typed.trim();
    sender.send(alwaysHandOver || !sameAddress(address, known) ? address : undefined);
  };
  const sendKnown = () => {
    if (state.kind !== 'sent' && !isUnderWay(state)) sender.send(alwaysHandOver ? known! : undefined);
  };
  const change = () => {
    setChanging(true);
    setTyped(known ?? '');
    // The field shows on the next paint.
    requestAnimationFrame(() => input.current?.focus());
  };

  const under =
    state.kind === 'error' ? (
      <Text size="caption" tone="danger">
        {state.message}
      </Text>
    ) : fieldShown && state.kind === 'sent' ? (
      <Text size="caption" tone="success">
        {sentText(state, t)}
      </Text>
    ) : note ? (
      <Text size="caption" tone="muted">
        {note}
      </Text>
    ) : null;

  return (
    <div data-testid={testId}>
      <VStack gap="xs">
        {fieldShown ? (
          <Field label={label ?? t('email.address_label')} error={malformed ? t('email.blocked_invalid_address') : undefined}>
            <HStack gap="sm">
              <TextInput
                ref={input}
                type="email"
                value={typed}
                onChange={setTyped}
                onEnter={sendTyped}
                onBlur={() => setChecked(true)}
                onEscape={() => input.current?.blur()}
                placeholder={t('email.address_placeholder')}
                testId={`${testId}-input`}
              />
              <Button disabled={isUnderWay(state)} softDisabled={!maySend(typed, sender)} onClick={sendTyped} testId={`${testId}-send`}>
                {isUnderWay(state) ? t('email.sending_short') : t('email.send_short')}
              </Button>
            </HStack>
          </Field>
        ) : (
          <HStack gap="sm" wrap>
            <Button variant="secondary" softDisabled={state.kind === 'sent'} disabled={isUnderWay(state)} onClick={sendKnown} testId={`${testId}-send-known`}>
              {progressLabel(state, t) ?? (state.kind === 'sent' ? sentText(state, t) : t('email.send_to', { address: known }))}
            </Button>
            {allowChange && (
              <Button variant="link" onClick={change} testId={`${testId}-change`}>
                {t('email.change_address')}
              </Button>
            )}
          </HStack>
        )}
        {under}
      </VStack>
    </div>
  );
}
