import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { ToastProvider } from '../components';
import { NavigationProvider } from '../shell/navigation-state';
import { RecordPanelsProvider } from '../shell/record-panels';
import { testQueryClient } from './query-client.ts';

// The session is read when its module loads: a test file imports this once it has stored its own.

/** Renders `screen` on its own, under the query cache and the navigation the frame gives it, with the record panels and toasts when asked. */
export function renderScreen(screen: ReactNode, frame: { recordPanels?: boolean; toasts?: boolean } = {}) {
  const panels = frame.recordPanels ? <RecordPanelsProvider>{screen}</RecordPanelsProvider> : screen;
  return render(
    <QueryClientProvider client={testQueryClient()}>
      <NavigationProvider access={null}>{frame.toasts ? <ToastProvider>{panels}</ToastProvider> : panels}</NavigationProvider>
    </QueryClientProvider>,
  );
}
