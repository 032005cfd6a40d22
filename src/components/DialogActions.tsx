import { Button, type ButtonTone } from './Button';
import { HStack } from './Stack';

interface DialogActionsProps {
  cancelLabel: string;
  onCancel: () => void;
  confirmLabel: string;
  onConfirm: () => void;
  tone?: ButtonTone;
  /** While the confirmed action runs, both buttons wait. */
  busy?: boolean;
  confirmDisabled?: boolean;
  confirmTestId?: string;
}

/** The footer of a dialog that asks: cancel on the left, the action on the right. */
export function DialogActions({ cancelLabel, onCancel, confirmLabel, onConfirm, tone, busy = false, confirmDisabled = false, confirmTestId }: DialogActionsProps) {
  return (
    <HStack justify="flex-end">
      <Button variant="ghost" onClick={onCancel} disabled={busy}>
        {cancelLabel}
      </Button>
      <Button tone={tone} disabled={confirmDisabled || busy} onClick={onConfirm} testId={confirmTestId}>
        {confirmLabel}
      </Button>
    </HStack>
  );
}
