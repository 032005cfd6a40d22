/**
 * One receipt panel's delivery: the shop default applied once on opening, the mode the cashier or
 * the customer picks, and what follows from it (printing, the QR link, the e-mail and the consent
 * to offers), mirrored to the customer display while the panel is shown.
 */
import { useEffect, useMemo, useRef, useState } from 'react';
import { useDocumentEmailSender, type EmailSenderHandle, type EmailSendState } from '../../email/document-email-sender.ts';
import { isEmailAddress } from '@tarvo/caisse-core';
import { knownAddressOf, sameAddress } from '../../email/email-address.ts';
import { useEmailAvailable } from '../../email/use-email-available.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useReceiptPrintAction, type ReceiptDocument } from '../../printing/flows/receipt-print.ts';
import { combinedEmailState, consentDue, receiptDisplayState, type DisplayTypedAddress, type ReceiptMode } from './delivery-state.ts';
import { deliveredDoneId, receiptDisplayLink, type DisplayChosenMode, type ReceiptDisplayInput } from './receipt-display-link.ts';
import { defaultModeOf, recordReceiptConsent, useReceiptDeliverySetting, type ConsentOutcome } from './receipt-delivery.api.ts';
import { useQrLink } from './qr-link.ts';

export interface DeliveredReceipt {
  id: string;
  receiptNumber: string;
}

export interface DeliveredSale extends DeliveredReceipt {
  /** The refund of an exchange: printed and e-mailed with the sale, never in the QR code. */
  refund?: (DeliveredReceipt & { issuedAtMs: number }) | null;
  /** The address on the sale's customer record, if any. */
  customerEmail: string | null;
}

interface Choice {
  mode: ReceiptMode;
  /** A person picked it; the shop default does not count. */
  byHand: boolean;
}

/** Something went out, or is going. */
const underWay = (state: EmailSendState) => state.kind !== 'idle' && state.kind !== 'error';

export function useReceiptDelivery(sale: DeliveredSale) {
  const permissions = usePermissions();
  const emailAvailable = useEmailAvailable();
  const setting = useReceiptDeliverySetting();
  const documents = useMemo<ReceiptDocument[]>(
    () => [{ kind: 'sale', id: sale.id, receiptNumber: sale.receiptNumber }, ...(sale.refund ? [{ kind: 'refund' as const, id: sale.refund.id, receiptNumber: sale.refund.receiptNumber }] : [])],
    [sale.id, sale.receiptNumber, sale.refund],
  );
  const print = useReceiptPrintAction();
  const qr = useQrLink(sale.id);
  const saleSender = useDocumentEmailSender(useMemo(() => ({ kind: 'receipt', id: sale.id }), [sale.id]));
  const refundId = sale.refund?.id ?? null;
  const refundSender = useDocumentEmailSender(useMemo(() => (refundId ? { kind: 'refund_receipt', id: refundId } : null), [refundId]));
  const emailState = combinedEmailState(refundId ? [saleSender.state, refundSender.state] : [saleSender.state]);

  const [choice, setChoice] = useState<Choice>({ mode: 'none', byHand: false });
  const [typed, setTyped] = useState<DisplayTypedAddress | null>(null);
  const [sentTo, setSentTo] = useState<string | null>(null);
  const [consent, setConsent] = useState<ConsentOutcome | null>(null);
  const consentAsked = useRef(false);
  const knownAddress = knownAddressOf(sale.customerEmail);
  /** The address the e-mail field opens with: the customer's own typing first. */
  const proposedAddress = typed?.address ?? knownAddress;

  function sendTo(address: string): void {
    setSentTo(address);
    saleSender.send(address);
    if (refundId) refundSender.send(address);
  }
  /** One sender for the recipient field over the documents of the delivery, sent without review. */
  const sendOrPropose = (recipient?: string) => {
    const address = recipient ?? proposedAddress;
    if (address) sendTo(address);
  };
  const sender: EmailSenderHandle = { ...saleSender, state: emailState, send: sendOrPropose, request: () => sendOrPropose() };

  function apply(mode: ReceiptMode, byHand: boolean): void {
    if (mode === 'email' && !emailAvailable) return;
    setChoice({ mode, byHand });
    if (mode === 'print') void print.run(documents);
    if (mode === 'qr' && qr.step === 'idle') void qr.run();
    if (mode === 'email' && !byHand && knownAddress) sendTo(knownAddress);
  }

  // The shop's default, once, as read when the panel opened (another till may have changed it;
  // without an answer, the last one known); an e-mail waits for the user's rights too. A choice
  // made meanwhile stands.
  const defaultApplied = useRef(false);
  useEffect(() => {
    if (defaultApplied.current || setting.isFetching) return;
    const mode = defaultModeOf(setting.data);
    if (mode === 'email' && !permissions.known && !choice.byHand) return;
    defaultApplied.current = true;
    if (mode && !choice.byHand) apply(mode, false);
  });

  const chosen = choice.byHand || choice.mode !== 'none';
  const input: ReceiptDisplayInput = {
    chooseMode(mode: DisplayChosenMode) {
      if (!chosen) apply(mode, true);
    },
    typeAddress(address: string, offersAccepted: boolean) {
      // An address the receipt already went to is no new proposal.
      if (!emailAvailable || !isEmailAddress(address) || (underWay(emailState) && sameAddress(sentTo, address))) return;
      setTyped({ address: address.trim(), offersAccepted });
      setChoice({ mode: 'email', byHand: true });
    },
  };
  const latestInput = useRef(input);
  latestInput.current = input;

  useEffect(() => {
    if (consentAsked.current || !typed || !consentDue(typed, sentTo, emailState)) return;
    consentAsked.current = true;
    void recordReceiptConsent(sale.id, typed.address).then(setConsent);
  }, [typed, sentTo, emailState, sale.id]);

  const displayState = receiptDisplayState({
    mode: choice.mode,
    pickedByHand: choice.byHand,
    qrUrl: qr.url,
    email: emailState,
    address: sentTo ?? proposedAddress,
    typed,
  });
  const displayJson = JSON.stringify(displayState);
  const channel = useRef<ReturnType<typeof receiptDisplayLink.open> | null>(null);
  const doneId = deliveredDoneId(sale);
  useEffect(() => {
    const opened = receiptDisplayLink.open(doneId, {
      chooseMode: (mode) => latestInput.current.chooseMode(mode),
      typeAddress: (address, offers) => latestInput.current.typeAddress(address, offers),
    });
    channel.current = opened;
    return () => {
      opened.close();
      channel.current = null;
    };
  }, [doneId]);
  useEffect(() => {
    channel.current?.publish(JSON.parse(displayJson));
  }, [displayJson, doneId]);

  return {
    mode: choice.mode,
    choose: (mode: ReceiptMode) => apply(mode, true),
    emailAvailable,
    print,
    reprint: () => void print.run(documents),
    qr,
    email: { sender, proposedAddress },
    consent,
  };
}
