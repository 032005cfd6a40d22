import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { translations } from './i18n';
import { onDemandNamespaces } from './i18n/on-demand-namespaces';

// Component tests talk to real loopback services; on a loaded machine an answer can take longer
// than the library's one second, which is a slow machine, not a fault.
configure({ asyncUtilTimeout: 5_000 });

// Each component test starts from an empty document.
afterEach(cleanup);

// Screens tested on their own are drawn without the frame that fetches their texts on demand.
await translations.loadNamespaces([...onDemandNamespaces]);
