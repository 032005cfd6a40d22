import { AccountantCard } from '../accountant/AccountantCard';

/** The "Comptable" tab: the accountant's addresses and software, edited by the accountant card. */
export function AccountantTab() {
  return (
    <div data-testid="accounting-accountant-tab">
      <AccountantCard />
    </div>
  );
}
