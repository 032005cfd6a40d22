import { pushToast } from '../components';
import { translations } from '../i18n';
import { feedback } from '../services/feedback.service.ts';
import { cartRefusalKey, type CartRefusal } from './ticket/cart-refusal.ts';

/** The refusal cue, and a word on why nothing happened: a press that changes nothing never stays silent. */
export function refuseChange(reason: CartRefusal, name: string): void {
  feedback.play('actionRefused');
  const key = cartRefusalKey(reason);
  if (key) pushToast({ message: translations.i18n.t(key, { name }), tone: 'warning', testId: 'ticket-refusal' });
}
