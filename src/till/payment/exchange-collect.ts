import type { DisplayReturnPanel } from '../../customer-display/controller/screen-builder';
import type { PaymentLine } from './payment-lines.ts';

/**
 * The payment panel taking what an exchange leaves to pay for its new articles: the returned value
 * is already applied, the return checks itself before the panel opens and records the whole
 * operation with the panel's lines.
 */
export interface ExchangeCollect {
  /** What the new articles leave to pay once the returned value is applied. */
  readonly dueCents: number;
  /** Something on the return itself (reason, customer, figures) holds the payment. */
  readonly held: boolean;
  /** The return is being checked or recorded. */
  readonly busy: boolean;
  /** The customer's screen: the return's figures beside the payment. */
  readonly displayPanel: DisplayReturnPanel | null;
  /** Checks the return with the service; true when the panel may open. */
  readonly check: () => Promise<boolean>;
  /** Records the return, the panel's lines paying the new articles. */
  readonly record: (lines: readonly PaymentLine[]) => Promise<void>;
}
