import { useEffect } from 'react';
import { readerRefreshMs } from './reader-choice.ts';
import { tillTerminal } from './till-terminal.ts';

/** Reads the readers now and then every 30 s, or every 5 s while the terminal entry is open. */
export function useReaderRefresh(active: boolean, entryOpen: boolean) {
  useEffect(() => {
    if (!active) return;
    void tillTerminal.refreshReaders();
    const timer = setInterval(() => void tillTerminal.refreshReaders(), readerRefreshMs(entryOpen));
    return () => clearInterval(timer);
  }, [active, entryOpen]);
}
