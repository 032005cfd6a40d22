import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../components';
import { useSessionLookup } from '../../cash/cash.api.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { storedTraining } from '../../services/stored-identity.ts';
import { correctionOfferOf, type CorrectableSale } from './payment-correction-form.ts';
import { PaymentCorrectionForm } from './PaymentCorrectionForm';

interface SalePaymentCorrectionsProps {
  sale: CorrectableSale;
  /** The sale's sealed entry lists payments (a sale opened from elsewhere may have none at hand). */
  sealedHasPayments: boolean;
  /** The form is open: the drawer hides its other actions meanwhile. */
  onOpenChange?(open: boolean): void;
  /** After a correction with "Corriger et refaire la facture": the invoice is to be issued again. */
  onInvoiceToReissue?(): void;
}

/** "Corriger" or "Régulariser" the sale's payments, as the sale's state and the viewer allow, and the form it opens. */
export function SalePaymentCorrections({ sale, sealedHasPayments, onOpenChange, onInvoiceToReissue }: SalePaymentCorrectionsProps) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  const lookup = useSessionLookup();
  // Entering or leaving training reloads the page: read once.
  const [training] = useState(() => storedTraining() !== null);
  const [open, setOpen] = useState(false);
  const offer = correctionOfferOf(
    sale,
    { canRefund: permissions.has('can_refund'), owner: permissions.isOwner, training, currentSessionId: lookup.state === 'open' ? lookup.session.id : null },
    sealedHasPayments,
  );
  const toggle = (next: boolean) => {
    setOpen(next);
    onOpenChange?.(next);
  };
  if (open && offer) {
    return (
      <PaymentCorrectionForm
        sale={sale}
        mode={offer}
        onDone={({ reissueInvoice }) => {
          toggle(false);
          if (reissueInvoice) onInvoiceToReissue?.();
        }}
      />
    );
  }
  if (!offer) return null;
  return (
    <Button variant="outline" onClick={() => toggle(true)} testId={`sale-payments-${offer}`}>
      {t(offer === 'correct' ? 'journal.payment_correction_correct' : 'journal.payment_correction_regularise')}
    </Button>
  );
}
