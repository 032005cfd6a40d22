import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { platform } from '../platform';
import { CustomerDisplay } from './CustomerDisplay';
import { decideEntry } from './page/entry-decision';

const container = document.getElementById('root');
if (!container) throw new Error('the page has no #root element');
createRoot(container).render(
  <StrictMode>
    <CustomerDisplay entry={decideEntry(window.location, platform.setting !== 'browser')} />
  </StrictMode>,
);
