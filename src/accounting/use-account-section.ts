import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useSession } from '../services/session.service.ts';
import { useSaveBlock } from '../settings/page-save';
import { mappingKey, saveMappingSection, type AccountingMapping, type MappedAccount, type MappingSection } from './accounting.api.ts';
import { acceptedAccount, draftChanged, draftOf, rowsToSave, type AccountDraft } from './mapping-draft.ts';

const SAVE_ORDER: Record<MappingSection, number> = { category: 2, settlement: 3, vat: 4, exempt_revenue: 5 };

/**
 * One mapped section's draft, registered with the page's save bar: it saves only when an account
 * changed, sends the filled rows trimmed, then shows the chart the service answers.
 */
export function useAccountSection(section: MappingSection, rows: readonly MappedAccount[], labelOf: (key: string) => string) {
  const { token } = useSession();
  const client = useQueryClient();
  const saved = useMemo(() => draftOf(rows), [rows]);
  const [draft, setDraft] = useState<AccountDraft>(saved);
  const [failed, setFailed] = useState(false);
  useEffect(() => setDraft(saved), [saved]);

  const refused = new Set(Object.keys(draft).filter((key) => !acceptedAccount(draft[key] ?? '')));

  useSaveBlock(`accounting-${section}`, SAVE_ORDER[section], {
    dirty: draftChanged(saved, draft),
    blocked: refused.size > 0,
    save: async () => {
      try {
        client.setQueryData<AccountingMapping>(mappingKey(token), await saveMappingSection(section, rowsToSave(draft, labelOf)));
        setFailed(false);
        return true;
      } catch {
        setFailed(true);
        return false;
      }
    },
    discard: () => setDraft(saved),
  });

  const change = (patch: AccountDraft) => {
    setFailed(false);
    setDraft((current) => ({ ...current, ...patch }));
  };
  return { draft, change, failed, refused };
}
