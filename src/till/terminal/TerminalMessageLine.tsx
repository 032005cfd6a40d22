import { useTranslation } from 'react-i18next';
import { Callout } from '../../components';
import type { TerminalMessage } from './terminal-flow.ts';

/** How the last terminal payment ended, for its 5 s; a decline is marked as such. */
export function TerminalMessageLine({ message }: { message: TerminalMessage | null }) {
  const { t } = useTranslation();
  if (!message) return null;
  return (
    <div data-decline={message.decline ? 'true' : undefined} key={message.serial}>
      <Callout tone={message.decline ? 'error' : 'warning'} testId="terminal-message">
        {t(message.key)}
      </Callout>
    </div>
  );
}
