import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { StrictMode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { App } from '../App';
import { LocaleProvider, ToastProvider } from '../components';
import type { Translations } from '../i18n/engine';

interface BootTreeProps {
  translations: Translations;
  queryClient: QueryClient;
}

/** The tree handed to the renderer, outermost first. The forced-update gate sits beside the toasts. */
export function BootTree({ translations, queryClient }: BootTreeProps) {
  return (
    <StrictMode>
      <I18nextProvider i18n={translations.i18n}>
        <LocaleProvider>
          <QueryClientProvider client={queryClient}>
            <ToastProvider>
              <App />
            </ToastProvider>
          </QueryClientProvider>
        </LocaleProvider>
      </I18nextProvider>
    </StrictMode>
  );
}
