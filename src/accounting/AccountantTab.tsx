import { AccountantCard } from '../accountant/AccountantCard';

/** The "Comptable" tab: the accountant's addresses, where the files are sent, and software. */
export function AccountantTab() {
  return (
    <div data-testid="accounting-accountant-tab">
      <AccountantCard />
    </div>
  );
}
