import { Button } from '../Button';
import { Text } from '../Text';
import { SignatureCanvas } from './SignatureCanvas';
import { DEFAULT_ASPECT, emptyDrawing, hasEnoughInk, pointCount, type SignatureDrawing } from './signature-drawing';
import { normaliseTypedName } from './signature-font';
import './SignaturePad.css';

export type SignatureMethod = 'drawn' | 'typed';

export interface SignaturePadProps {
  value: SignatureDrawing;
  /** Called once per finished stroke, and on clearing, with a copy of the drawing. */
  onChange: (drawing: SignatureDrawing) => void;
  onStrokeStart?: () => void;
  disabled?: boolean;
  signerName: string;
  /** A legal guardian who signs for the signer. */
  guardianName?: string;
  method?: SignatureMethod;
  /** Whether the handwriting face can draw the name yet. */
  typedReady?: boolean;
  /** Proportions of the pad while nothing is drawn. */
  emptyAspect?: number;
  label: string;
  signerLine: string;
  tooShortHint: string;
  clearLabel: string;
  placeholder: string;
}

/** The frame a customer signs in: drawn with a finger or pen, or their name in a handwriting face. */
export function SignaturePad({
  value,
  onChange,
  onStrokeStart,
  disabled = false,
  signerName,
  guardianName,
  method = 'drawn',
  typedReady = false,
  emptyAspect = DEFAULT_ASPECT,
  label,
  signerLine,
  tooShortHint,
  clearLabel,
  placeholder,
}: SignaturePadProps) {
  const points = pointCount(value);
  const drawn = method === 'drawn';
  const tooShort = drawn && points > 0 && !hasEnoughInk(value);
  const typedName = normaliseTypedName(guardianName?.trim() ? guardianName : signerName);
  return (
    <div className="tv-signature-pad" data-disabled={disabled || undefined}>
      <div className="tv-signature-pad__frame" style={{ aspectRatio: String(points > 0 ? value.aspect : emptyAspect) }}>
        {drawn ? (
          <>
            <SignatureCanvas value={value} disabled={disabled} onChange={onChange} onStrokeStart={onStrokeStart} label={label} />
            {points === 0 && (
              <Text tone="muted" className="tv-signature-pad__placeholder">
                {placeholder}
              </Text>
            )}
          </>
        ) : (
          <div
            className="tv-signature-pad__typed"
            role="img"
            aria-label={label}
            data-ready={typedReady || undefined}
          >
            {typedReady ? typedName : null}
          </div>
        )}
      </div>
      <div className="tv-signature-pad__footer">
        <Text size="caption" tone={tooShort ? 'warning' : 'muted'}>
          {tooShort ? tooShortHint : signerLine}
        </Text>
        {drawn && (
          <Button variant="ghost" size="sm" disabled={disabled || points === 0} onClick={() => onChange(emptyDrawing(value.aspect))}>
            {clearLabel}
          </Button>
        )}
      </div>
    </div>
  );
}
