import { lazy, Suspense } from 'react';
import type { CustomerPickerProps } from './CustomerPicker';

// The picker and the customer form are fetched the first time a picker opens.
const Picker = lazy(() => import('./CustomerPicker').then((module) => ({ default: module.CustomerPicker })));

export function CustomerPickerDialog(props: CustomerPickerProps) {
  return (
    <Suspense fallback={null}>
      <Picker {...props} />
    </Suspense>
  );
}
