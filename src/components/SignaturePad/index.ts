export { SignaturePad, type SignatureMethod, type SignaturePadProps } from './SignaturePad';
export {
  beginStroke,
  clampAspect,
  emptyDrawing,
  extendStroke,
  hasEnoughInk,
  pointCount,
  toGrid,
  MAX_ASPECT,
  MAX_POINTS,
  MAX_STROKES,
  MIN_ASPECT,
  MIN_INK_POINTS,
  type SignatureDrawing,
  type SignaturePoint,
} from './signature-drawing';
export { decodeDrawing, encodeDrawing, SignatureStrokeCodec, type EncodedDrawing } from './signature-stroke-codec';
export { canTypeName, loadTypedFont, normaliseTypedName, subscribeTypedStatus, typedStatus, type TypedStatus } from './signature-font';
export {
  MAX_SIGNATURE_PNG_BYTES,
  pngToBase64,
  renderDrawnPng,
  renderTypedPng,
  type SignatureImageErrorCode,
} from './signature-png';
