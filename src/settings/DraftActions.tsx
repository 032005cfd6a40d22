import { Button, HStack } from '../components';

interface DraftActionsProps {
  onSave: () => void;
  onDiscard: () => void;
  saveLabel: string;
  discardLabel: string;
  /** A field holds what the draft cannot take: saving waits until it is mended. */
  saveDisabled?: boolean;
  /** Prefix of the buttons' test ids: `<prefix>-save`, `<prefix>-discard`. */
  testId: string;
}

/** The save and discard buttons under a section whose draft differs from what is stored. */
export function DraftActions({ onSave, onDiscard, saveLabel, discardLabel, saveDisabled = false, testId }: DraftActionsProps) {
  return (
    <HStack justify="flex-end" gap="sm">
      <Button variant="ghost" onClick={onDiscard} testId={`${testId}-discard`}>
        {discardLabel}
      </Button>
      <Button onClick={onSave} disabled={saveDisabled} testId={`${testId}-save`}>
        {saveLabel}
      </Button>
    </HStack>
  );
}
