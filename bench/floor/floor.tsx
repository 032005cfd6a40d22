// The floor of the first-load benchmark: a bare React page with the till's fonts.
import '../../src/theme.css';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { installTheme } from '../../src/theme-sheet';

installTheme();

flushSync(() => createRoot(document.getElementById('root')!).render(<p>Tarvo</p>));
performance.mark('tarvo:first-render');
