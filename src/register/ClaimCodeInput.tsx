import { TextInput } from '../components';
import { CLAIM_FIELD_LENGTH, formatClaimCode, normaliseClaimCode } from './claim-code.ts';

interface ClaimCodeInputProps {
  /** The normalised code, without the hyphen. */
  code: string;
  onChange: (code: string) => void;
  onEnter?: () => void;
  testId?: string;
}

/** The eight-character code field of adoption, invitations and password reset. */
export function ClaimCodeInput({ code, onChange, onEnter, testId }: ClaimCodeInputProps) {
  return (
    <TextInput
      value={formatClaimCode(code)}
      onChange={(typed) => onChange(normaliseClaimCode(typed))}
      onEnter={onEnter}
      maxLength={CLAIM_FIELD_LENGTH}
      autoComplete="off"
      size="lg"
      className="tv-claim-code"
      testId={testId}
    />
  );
}
