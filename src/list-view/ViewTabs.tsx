import { EllipsisVertical, Users } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Dialog, DialogActions, Field, HStack, Icon, Switch, Text, TextInput, VStack } from '../components';
import { MenuItem, Popover } from './Popover';
import type { ListViews } from './use-list-views.ts';
import type { SavedView } from './views.ts';
import './view-tabs.css';

type Naming = { kind: 'save-as' } | { kind: 'rename'; view: SavedView } | null;

/** The row of views above a list: system views, then saved ones, and what can be done with the selected one. */
export function ViewTabs({ views }: { views: ListViews }) {
  const { t } = useTranslation();
  const [naming, setNaming] = useState<Naming>(null);
  const selected = views.selectedSaved;
  const tab = (id: string, label: string, extra?: { count?: number; shared?: boolean }) => {
    const isSelected = views.selectedId === id;
    return (
      <button
        key={id}
        type="button"
        role="tab"
        aria-selected={isSelected}
        className="tv-view-tabs__tab"
        data-testid={`view-tab-${id}`}
        onClick={() => views.select(id)}
      >
        {extra?.shared ? <Icon icon={Users} size={14} label={t('saved_views.shared')} /> : null}
        <span>{label}</span>
        {extra?.count !== undefined ? <span className="tv-view-tabs__count">{extra.count}</span> : null}
        {isSelected && views.dirty ? (
          <span className="tv-view-tabs__dirty" data-testid="view-dirty" title={t('saved_views.changed')}>
            <span aria-hidden="true">•</span>
            <span className="tv-view-tabs__hidden-text">{t('saved_views.changed')}</span>
          </span>
        ) : null}
      </button>
    );
  };
  const movable = (view: SavedView, step: -1 | 1) => {
    const sameKind = views.savedViews.filter((other) => other.kind === view.kind);
    const at = sameKind.findIndex((other) => other.id === view.id);
    return at + step >= 0 && at + step < sameKind.length;
  };

  return (
    <div className="tv-view-tabs">
      <div role="tablist" aria-label={t('saved_views.tabs')} className="tv-view-tabs__list">
        {views.systemViews.map((view) => tab(view.id, view.label, { count: view.count }))}
        {views.savedViews.map((view) => tab(view.id, view.name, { shared: view.kind === 'shared' }))}
      </div>
      {views.canSave ? (
        <HStack gap="xs" align="center" className="tv-view-tabs__actions">
          {views.dirty ? (
            <>
              <Button variant="ghost" size="sm" onClick={views.revert} testId="view-revert">
                {t('saved_views.revert')}
              </Button>
              {selected ? (
                <Button variant="soft" size="sm" onClick={() => void views.save()} testId="view-save">
                  {t('saved_views.save')}
                </Button>
              ) : null}
              <Button variant="soft" size="sm" onClick={() => setNaming({ kind: 'save-as' })} testId="view-save-as">
                {t('saved_views.save_as')}
              </Button>
            </>
          ) : null}
          {selected ? (
            <Popover
              kind="menu"
              align="end"
              label={t('saved_views.actions', { name: selected.name })}
              testId="view-menu"
              button={{ variant: 'icon', size: 'sm', label: t('saved_views.actions', { name: selected.name }), testId: 'view-menu-button', children: <Icon icon={EllipsisVertical} /> }}
            >
              {(close) => (
                <>
                  <MenuItem close={close} onSelect={() => void views.pin(selected)} testId="view-pin">
                    {t('saved_views.pin')}
                  </MenuItem>
                  {views.canManage(selected) ? <ManageItems close={close} selected={selected} views={views} movable={movable} onRename={() => setNaming({ kind: 'rename', view: selected })} /> : null}
                </>
              )}
            </Popover>
          ) : null}
        </HStack>
      ) : null}
      {naming ? <NameDialog naming={naming} views={views} onClose={() => setNaming(null)} /> : null}
    </div>
  );
}

/** What the views' managers may do with the selected one. */
function ManageItems({ close, selected, views, movable, onRename }: { close(): void; selected: SavedView; views: ListViews; movable(view: SavedView, step: -1 | 1): boolean; onRename(): void }) {
  const { t } = useTranslation();
  return (
    <>
      <MenuItem close={close} onSelect={onRename} testId="view-rename">
        {t('saved_views.rename')}
      </MenuItem>
      {movable(selected, -1) ? (
        <MenuItem close={close} onSelect={() => void views.move(selected, -1)} testId="view-move-left">
          {t('saved_views.move_left')}
        </MenuItem>
      ) : null}
      {movable(selected, 1) ? (
        <MenuItem close={close} onSelect={() => void views.move(selected, 1)} testId="view-move-right">
          {t('saved_views.move_right')}
        </MenuItem>
      ) : null}
      {views.isOwner && selected.kind === 'personal' ? (
        <MenuItem close={close} onSelect={() => void views.share(selected)} testId="view-share">
          {t('saved_views.share')}
        </MenuItem>
      ) : null}
      <MenuItem close={close} onSelect={() => void views.remove(selected)} testId="view-delete">
        {t('saved_views.delete')}
      </MenuItem>
    </>
  );
}

/** Names a new view (shared too, for an owner) or renames one; the dialog stays open when the service refuses. */
function NameDialog({ naming, views, onClose }: { naming: Exclude<Naming, null>; views: ListViews; onClose(): void }) {
  const { t } = useTranslation();
  const [name, setName] = useState(naming.kind === 'rename' ? naming.view.name : '');
  const [shared, setShared] = useState(false);
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    if (name.trim() === '' || busy) return;
    setBusy(true);
    const done = naming.kind === 'rename' ? await views.rename(naming.view, name.trim()) : await views.saveAs(name.trim(), shared ? 'shared' : 'personal');
    setBusy(false);
    if (done) onClose();
  };
  return (
    <Dialog
      open
      onClose={onClose}
      title={t(naming.kind === 'rename' ? 'saved_views.rename_title' : 'saved_views.save_as_title')}
      testId="view-name-dialog"
      footer={
        <DialogActions
          cancelLabel={t('saved_views.cancel')}
          onCancel={onClose}
          confirmLabel={t('saved_views.save')}
          onConfirm={() => void confirm()}
          busy={busy}
          confirmDisabled={name.trim() === ''}
          confirmTestId="view-name-confirm"
        />
      }
    >
      <VStack gap="md">
        <Field label={t('saved_views.name')}>
          <TextInput value={name} onChange={setName} onEnter={() => void confirm()} maxLength={60} autoFocus testId="view-name" />
        </Field>
        {naming.kind === 'save-as' && views.isOwner ? (
          <HStack gap="sm" align="center">
            <Switch checked={shared} onChange={setShared} label={t('saved_views.shared_choice')} testId="view-name-shared" />
            <Text>{t('saved_views.shared_choice')}</Text>
          </HStack>
        ) : null}
      </VStack>
    </Dialog>
  );
}
