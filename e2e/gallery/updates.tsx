// The update screens over a sample history and a fake updater, for looking at them in a real
// browser: ?lang=de&view=prompt|refused|plain|plain-long|installing|forced|forced-waiting|page
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { LocaleProvider } from '../../src/components';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { installTheme } from '../../src/theme-sheet';
import { ForcedUpdateDialog } from '../../src/updates/ForcedUpdateDialog';
import type { ReleaseHistoryEntry } from '../../src/updates/release-history';
import { releaseHistoryQuery } from '../../src/updates/release-history.service';
import type { PendingUpdate } from '../../src/updates/update-client';
import { UpdateController, type UpdateState } from '../../src/updates/update-controller';
import { UpdatePrompt } from '../../src/updates/UpdatePrompt';
import { UpdatesSection } from '../../src/updates/UpdatesSection';

const query = new URLSearchParams(location.search);
const view = query.get('view') ?? 'prompt';

const HISTORY: ReleaseHistoryEntry[] = [
  {
    version: '1.118.0',
    date: '2026-12-20',
    notes: '• 🧾 Tickets : réimprimer un ticket depuis la liste des ventes — à la caisse\n• 🔔 Rappels : les réservations à rendre sont signalées le matin\n• Impression : les étiquettes sortent plus vite',
    details: 'Réimpression depuis la liste des ventes, avec la mention « duplicata ».',
  },
  { version: '1.117.0', date: '2026-12-10', notes: '• 📦 Réceptions : scanner les colis reçus — droit de gestion du stock\n• Recherche : les accents ne comptent plus' },
  { version: '1.116.0', date: '2026-12-01', notes: '• 🇫🇷 Factures : mentions légales mises à jour\n• 🚲 Atelier : le vélo du client sur la fiche de réparation' },
  { version: '1.115.0', date: '2026-11-20', notes: '• ⏱️ Caisse : ouverture plus rapide\n• Réglages : rangés par thème' },
  { version: '1.114.0', date: '2026-11-10', notes: '• 👩‍🔧 Équipe : les heures de chacun dans le planning\n• Export : les ventes au format tableur' },
];
const PLAIN: ReleaseHistoryEntry[] = [
  { version: '1.118.0', date: '2026-12-20', notes: 'Caisse\n• Tickets : réimpression\n• Rappels : le matin\n\nStock\n• Réceptions : scanner les colis', details: 'Le détail de la 1.118.' },
  { version: '1.117.0', date: '2026-12-10', notes: '• Recherche : sans accents\n• Impression : plus rapide\n• Export : tableur\n• Équipe : planning\n• Atelier : fiches\n• Factures : mentions\n• Caisse : ouverture' },
];

const pendingOf = (history: ReleaseHistoryEntry[]): PendingUpdate => ({
  version: history[0]!.version,
  currentVersion: '1.113.0',
  notes: null,
  notesHistory: history,
  install: () => new Promise(() => {}),
});
const fakeController = (answer: PendingUpdate | null, options: object) =>
  new UpdateController(options, { setting: 'desktop', check: async () => answer, installedVersion: async () => '1.113.0' });
const stateOf = (change: Partial<UpdateState>): UpdateState => ({ status: 'available', pending: pendingOf(HISTORY), progress: null, installedVersion: '1.113.0', ...change });
const prompt = (state: UpdateState) => ({ state, open: true, openFromBadge: null, later: () => {}, install: () => {}, installRefused: false });

function Screen() {
  switch (view) {
    case 'plain':
      return <UpdatePrompt prompt={prompt(stateOf({ pending: pendingOf(PLAIN) }))} />;
    case 'plain-long':
      // Eleven bullets: only the newest entry starts open.
      return <UpdatePrompt prompt={prompt(stateOf({ pending: pendingOf([...PLAIN, { version: '1.116.0', date: '2026-12-01', notes: 'Divers\n• Tickets : plus clairs' }]) }))} />;
    case 'installing':
      return <UpdatePrompt prompt={prompt(stateOf({ status: 'installing', progress: 62 }))} />;
    case 'forced':
      return <ForcedUpdateDialog setting="desktop" make={(options) => fakeController(pendingOf(HISTORY.slice(0, 2)), options)} />;
    case 'forced-waiting':
      return <ForcedUpdateDialog setting="desktop" make={(options) => fakeController(null, options)} />;
    case 'page':
      return (
        <div style={{ maxWidth: 760, margin: '24px auto' }}>
          <UpdatesSection setting="desktop" make={(options) => fakeController(pendingOf(HISTORY), options)} />
        </div>
      );
    default:
      return <UpdatePrompt prompt={{ ...prompt(stateOf({})), installRefused: view === 'refused' }} />;
  }
}

installTheme();
await translations.changeLanguage(query.get('lang') ?? 'fr').catch(() => {});
await translations.loadNamespaces(namespacesOf('settings'));
const client = new QueryClient();
client.setQueryData(releaseHistoryQuery().queryKey, HISTORY);
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <QueryClientProvider client={client}>
        <Screen />
      </QueryClientProvider>
    </LocaleProvider>
  </I18nextProvider>,
);
document.body.dataset.ready = 'true';
