import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { NavigationProvider } from '../../shell/navigation-state';
import { testQueryClient } from '../../testing/query-client.ts';
import { SettingsSaveScope } from '../page-save';

// The session is read when its module loads: a test file imports this once it has stored its own.

/**
 * Renders a settings section on its own under the page's save bar, inside the navigation when the
 * section reads its address; answers the query cache, for a test that looks into it.
 */
export function renderSettingsSection(section: ReactNode, page: { navigation?: boolean } = {}): QueryClient {
  const client = testQueryClient();
  const scoped = <SettingsSaveScope>{section}</SettingsSaveScope>;
  render(<QueryClientProvider client={client}>{page.navigation ? <NavigationProvider access={null}>{scoped}</NavigationProvider> : scoped}</QueryClientProvider>);
  return client;
}
