/**
 * The save bar of a settings page: each editable block of the page registers with the page's save
 * scope, and one bar saves or discards them all, in order, stopping at the first that cannot save.
 */
import { createContext, useContext, useEffect, useMemo, useRef, useSyncExternalStore, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Text, useDirtyCloseGuard } from '../components';
import { createSaveScope, type BlockState, type SaveScope } from './save-scope.ts';
import './settings.css';

const SaveScopeContext = createContext<SaveScope | null>(null);

/** A page's scope, its save bar under the page, and the leave guard told while anything is unsaved. */
export function SettingsSaveScope({ children }: { children: ReactNode }) {
  const scope = useMemo(() => createSaveScope(), []);
  useDirtyCloseGuard(
    () => scope.count() > 0,
    async () => (await scope.saveAll()).stoppedAt === null,
  );
  return (
    <SaveScopeContext.Provider value={scope}>
      {children}
      <SettingsSaveBar scope={scope} />
    </SaveScopeContext.Provider>
  );
}

/**
 * Registers a block with the page's scope while it is shown; the block's element carries
 * `data-save-section` with the same id, so that a stopped save brings it into view.
 */
export function useSaveBlock(id: string, order: number, state: BlockState): void {
  const scope = useContext(SaveScopeContext);
  const latest = useRef(state);
  latest.current = state;
  useEffect(() => {
    scope?.set(id, order, {
      dirty: state.dirty,
      blocked: state.blocked,
      save: () => latest.current.save(),
      discard: () => latest.current.discard(),
      reveal: () => latest.current.reveal?.(),
    });
  }, [scope, id, order, state.dirty, state.blocked]);
  useEffect(() => () => scope?.remove(id), [scope, id]);
}

function SettingsSaveBar({ scope }: { scope: SaveScope }) {
  const { t } = useTranslation();
  useSyncExternalStore(scope.subscribe, () => `${scope.count()}:${scope.isSaving()}`);
  const [count, saving] = [scope.count(), scope.isSaving()];
  if (count === 0 && !saving) return null;
  const saveAll = async () => {
    const { stoppedAt } = await scope.saveAll();
    if (stoppedAt) document.querySelector(`[data-save-section="${stoppedAt}"]`)?.scrollIntoView?.({ block: 'nearest' });
  };
  return (
    <div className="tv-settings__save-bar" data-testid="settings-save-bar" role="region" aria-label={t('settings.save_bar_unsaved', { count })}>
      <Text weight="semibold">{t('settings.save_bar_unsaved', { count })}</Text>
      <HStack gap="sm">
        <Button variant="secondary" disabled={saving} onClick={() => scope.discardAll()} testId="settings-save-bar-discard">
          {t('settings.save_bar_discard')}
        </Button>
        <Button disabled={saving} onClick={() => void saveAll()} testId="settings-save-bar-save">
          {saving ? t('settings.save_bar_saving') : t('settings.save_bar_save')}
        </Button>
      </HStack>
    </div>
  );
}
