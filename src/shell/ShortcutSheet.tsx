import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { Dialog, Text, VStack } from '../components';
import { platform } from '../platform';
import { modifierSymbol, shortcutSheet } from './shortcuts.ts';

/** The keyboard shortcuts, per context; the till handles the keys themselves. */
export function ShortcutSheet({ open, onClose }: { open: boolean; onClose(): void }) {
  const { t } = useTranslation();
  const named: Record<string, string> = {
    '{mod}': modifierSymbol(platform.name),
    '{enter}': t('nav.key_enter'),
    '{escape}': t('nav.key_escape'),
  };
  return (
    <Dialog open={open} onClose={onClose} title={t('caisse.shortcuts_title')} width={640} showClose testId="shortcut-sheet">
      <VStack gap="md">
        {shortcutSheet(platform.setting === 'desktop').map((context) => (
          <section key={context.id} className="tv-shortcuts__context" data-testid={`shortcuts-${context.id}`}>
            <Text as="h3" weight="semibold">
              {t(`nav.shortcut_context.${context.id}`)}
            </Text>
            <dl className="tv-shortcuts__rows">
              {context.rows.map((row) => (
                <Fragment key={row.label}>
                  <dt className="tv-shortcuts__keys">
                    {row.keys.map((combination, index) => (
                      <Fragment key={combination.join(' ')}>
                        {index > 0 && <span className="tv-shortcuts__or">/</span>}
                        {combination.map((key) => (
                          <kbd key={key}>{named[key] ?? key}</kbd>
                        ))}
                      </Fragment>
                    ))}
                  </dt>
                  <dd>{t(`nav.shortcut.${row.label}`)}</dd>
                </Fragment>
              ))}
            </dl>
          </section>
        ))}
      </VStack>
    </Dialog>
  );
}
