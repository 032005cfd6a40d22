import type { ReactNode } from 'react';
import { Dialog } from './Dialog';
import { DialogActions } from './DialogActions';
import type { ButtonTone } from './Button';

interface ConfirmDialogProps {
  title: ReactNode;
  testId: string;
  /** Escape, the backdrop and, unless `onCancel` says otherwise, the cancel button. */
  onClose: () => void;
  cancelLabel: string;
  onCancel?: () => void;
  confirmLabel: string;
  onConfirm: () => void;
  confirmTestId: string;
  tone?: ButtonTone;
  /** While the confirmed action runs, the dialog stays open and both buttons wait. */
  busy: boolean;
  confirmDisabled?: boolean;
  children: ReactNode;
}

/** A dialog that asks before an action: what it will do above, cancel and confirm below. */
export function ConfirmDialog({ title, testId, onClose, cancelLabel, onCancel = onClose, confirmLabel, onConfirm, confirmTestId, tone, busy, confirmDisabled, children }: ConfirmDialogProps) {
  return (
    <Dialog
      open
      onClose={onClose}
      dismissible={!busy}
      title={title}
      testId={testId}
      footer={
        <DialogActions
          cancelLabel={cancelLabel}
          onCancel={onCancel}
          confirmLabel={confirmLabel}
          onConfirm={onConfirm}
          tone={tone}
          busy={busy}
          confirmDisabled={confirmDisabled}
          confirmTestId={confirmTestId}
        />
      }
    >
      {children}
    </Dialog>
  );
}
