import { useEffect } from 'react';
import { terminalOffered } from './TerminalTender';
import { tillTerminal, useTillTerminal } from './till-terminal.ts';

/** The shop's captured terminal payments attached to no sale, read afresh when asked; none in training. */
export function useOrphanCount(): number {
  const offered = terminalOffered();
  const { orphans } = useTillTerminal();
  useEffect(() => {
    if (offered) void tillTerminal.refreshOrphans();
  }, [offered]);
  return offered ? orphans.length : 0;
}
