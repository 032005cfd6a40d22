// The floor of the scan-to-line benchmark: the till's own scan reader, ticket store and line list,
// with each scanned article taken from a catalogue already in the page (no lookup) and put on the
// ticket as it is (no price-rule pass, no ticket figures).
import '../../../src/theme.css';
import '../../../src/till/till.css';
import { countryProfileOf, type ProductRecord } from '@tarvo/caisse-core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { createTranslations } from '../../../src/i18n/engine';
import { setActiveCurrency } from '../../../src/money';
import { installTheme } from '../../../src/theme-sheet';
import { listenForScans } from '../../../src/till/scan/scan-reader';
import { addArticle } from '../../../src/till/ticket/cart';
import type { PricedTicket } from '../../../src/till/ticket/ticket-lines';
import type { TicketState } from '../../../src/till/ticket/ticket-state';
import { tillTicket, useTillTicket } from '../../../src/till/ticket/till-ticket';
import { TicketLines } from '../../../src/till/TicketLines';

declare global {
  interface Window {
    /** The articles the benchmark scans, given before the page loads. */
    floorArticles: readonly ProductRecord[];
  }
}

installTheme();
createTranslations();
// The demo shop's currency, which the till learns from the service.
setActiveCurrency('EUR');

const byBarcode = new Map(window.floorArticles.map((article) => [article.barcode, article]));
const profile = countryProfileOf('FR');
const noPacks = new Map();

// The line list reads the lines, the packs and each line's gross and discount of a priced ticket:
// here the gross is the unit price times the quantity, with no rule, discount or tax worked out.
const unpriced = (ticket: TicketState) =>
  ({
    lines: ticket.cart,
    packs: noPacks,
    pricing: { priced: { lines: ticket.cart.map((line) => ({ grossTtcCents: (line.unit_ttc_cents ?? 0) * line.quantity, lineDiscountCents: 0 })) }, lineDiscountChecks: [] },
  }) as unknown as PricedTicket;

listenForScans((code) => {
  const article = byBarcode.get(code);
  const result = article && addArticle(tillTicket.getState().ticket, article, null);
  if (result?.ok) tillTicket.replaceTicket(result.ticket);
});

function FloorTicket() {
  const { ticket } = useTillTicket();
  return <TicketLines priced={unpriced(ticket)} ticket={ticket} profile={profile} onEdit={() => {}} />;
}

// The line list reads the signed-in user's rights through the query cache; the floor has no user.
createRoot(document.getElementById('root')!).render(
  <QueryClientProvider client={new QueryClient()}>
    <FloorTicket />
  </QueryClientProvider>,
);
