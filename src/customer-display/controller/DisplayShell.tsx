import { useEffect } from 'react';
import type { EstablishmentProfile } from '../../services/session-queries.ts';
import { runDisplayWindows } from '../windows/display-windows.ts';
import { useDisplayShell } from './use-display-shell.ts';

/**
 * The customer display's side of the application, drawn beside the screens and showing nothing
 * itself: its windows kept in step, and what it shows between sales.
 */
export function DisplayShell({ token, profile }: { token: string | null; profile: EstablishmentProfile | null }) {
  useEffect(runDisplayWindows, []);
  useDisplayShell(token, profile);
  return null;
}
