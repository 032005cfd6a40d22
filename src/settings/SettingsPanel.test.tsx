import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { NavigationProvider } from '../shell/navigation-state';
import { visibilityContext } from './sections.ts';
import { SettingsPanel } from './SettingsPanel';

const shop = { training: false, desktopHost: false };

function renderPanel(section: Parameters<typeof SettingsPanel>[0]['section'], viewer: Parameters<typeof visibilityContext>[0]) {
  window.location.hash = '#/settings';
  const onClose = vi.fn();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <NavigationProvider access={null}>
        <SettingsPanel section={section} visibility={visibilityContext(viewer, shop)} onClose={onClose} />
      </NavigationProvider>
    </QueryClientProvider>,
  );
  return onClose;
}

test('a section the viewer sees opens beside the hub, through its older id too', async () => {
  const onClose = renderPanel('diagnostics', { role: 'operator', permissions: {} });
  const panel = await screen.findByTestId('settings-panel-support');
  expect(panel.textContent).toContain('Diagnostic');
  expect(onClose).not.toHaveBeenCalled();
});

test('a section the viewer does not see opens the settings screen instead', async () => {
  const onClose = renderPanel('roles', { role: 'operator', permissions: {} });
  await waitFor(() => expect(window.location.hash).toBe('#/settings/roles'));
  expect(onClose).toHaveBeenCalledOnce();
  expect(screen.queryByRole('dialog')).toBeNull();
});
