import './widgets.css';

export { Badge, type BadgeTone } from './Badge';
export { Button, type ButtonProps, type ButtonSize, type ButtonTone, type ButtonVariant } from './Button';
export { Callout, type CalloutTone } from './Callout';
export { Dialog } from './Dialog';
export { DialogActions } from './DialogActions';
export { useDirtyCloseGuard, LeaveGuardContext, type DirtySource, type LeaveGuard } from './dirty-close';
export { Drawer } from './Drawer';
export { Field } from './Field';
export { Icon } from './Icon';
export { LocaleProvider, useWidgetLocale } from './LocaleProvider';
export { NumericInput } from './NumericInput';
export { readNumeric } from './numeric-text';
export { isRestoringFocus, overlayCount, subscribeOverlays } from './overlay/overlay-stack';
export { RadioCards, type RadioCardOption } from './RadioCards';
export { ScrollArea } from './ScrollArea';
export { Segmented, type SegmentOption } from './Segmented';
export { Select, type SelectOption } from './Select';
// The signature pad is imported from its own folder: its styles would take it into every page that uses these.
export { Spinner } from './Spinner';
export { HStack, VStack } from './Stack';
export { Card, Surface, type SurfaceTone } from './Surface';
export { Switch } from './Switch';
export { Text } from './Text';
export { TextInput, type TextInputProps } from './TextInput';
export { pushToast, type ToastInput, type ToastTone } from './toast/toast-store';
export { ToastProvider } from './toast/Toasts';
