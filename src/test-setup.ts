import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// Component tests talk to real loopback services; on a loaded machine an answer can take longer
// than the library's one second, which is a slow machine, not a fault.
configure({ asyncUtilTimeout: 5_000 });

// Each component test starts from an empty document.
afterEach(cleanup);
