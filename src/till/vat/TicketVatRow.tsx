import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, HStack, Select, Text } from '../../components';
import { ServiceAnswerError } from '../../services/remote-call.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { checkRequestOf, startsCheckByItself, withCheckAnswer, withTreatment } from './ticket-vat.ts';
import { checkRun, requestVatCheck, useCheckRun, useTicketExemption } from './use-ticket-exemption.ts';

const failureKeyOf = (error: unknown) =>
  error instanceof ServiceAnswerError && error.message.includes('VAT_CHECK_RATE_LIMITED') ? 'vat.check_rate_limited' : 'vat.check_failed';

/** Asks for the number check of the ticket as it is now; an answer for a ticket that changed meanwhile is dropped. */
async function runCheck(ticket: TicketState, shopCountry: string): Promise<void> {
  const request = checkRequestOf(ticket, shopCountry);
  if (!request) return;
  checkRun.set({ running: request.key, failureKey: null });
  try {
    const check = await requestVatCheck({ vat_number: request.vat_number, ...(request.country_code ? { country_code: request.country_code } : {}) });
    const current = tillTicket.getState().ticket;
    tillTicket.setVat(withCheckAnswer(current, request.key, check, shopCountry));
    if (checkRun.get().running === request.key) checkRun.set({ running: null, failureKey: null });
  } catch (error) {
    if (checkRun.get().running === request.key) checkRun.set({ running: null, failureKey: failureKeyOf(error) });
  }
}

/** The ticket's VAT treatment: the exemptions this customer and these lines allow, and what still holds one back. */
export function TicketVatRow({ ticket }: { ticket: TicketState }) {
  const { t } = useTranslation();
  const { exemption, shopCountry } = useTicketExemption(ticket);
  const { running, failureKey } = useCheckRun();
  // A failure shown is for the customer, number and treatment it was asked for.
  const requestKey = checkRequestOf(ticket, shopCountry)?.key ?? null;
  useEffect(() => {
    if (checkRun.get().failureKey !== null) checkRun.set({ ...checkRun.get(), failureKey: null });
  }, [requestKey]);
  const autoStart = startsCheckByItself(exemption, ticket, { checking: running !== null, errorShown: failureKey !== null });
  useEffect(() => {
    if (autoStart) void runCheck(tillTicket.getState().ticket, shopCountry);
  }, [autoStart, shopCountry]);

  const { treatment, choices, refusal, locked } = exemption;
  if (treatment === 'standard' && choices.treatments.length === 0) return null;
  const options = [treatment, ...(['standard', ...choices.treatments] as const).filter((choice) => choice !== treatment)].map((value) => ({
    value,
    label: t(`vat.treatment_${value}`),
  }));
  const unverified = refusal === 'vies_unverified';
  const retry = unverified || refusal === 'vies_stale' || refusal === 'vies_number' || failureKey !== null;
  return (
    <div className="tv-till__vat" data-testid="ticket-vat">
      <Field label={t('vat.row_label')}>
        <Select
          size="sm"
          value={treatment}
          disabled={locked}
          onChange={(value) => {
            checkRun.set({ running: null, failureKey: null });
            tillTicket.setVat(withTreatment(value));
          }}
          options={options}
          testId="ticket-vat-treatment"
        />
      </Field>
      {choices.mixedLinesHid && <Text tone="muted">{t('vat.mixed_lines_note')}</Text>}
      {refusal && (
        <Callout tone={exemption.blocks ? 'error' : 'warning'} testId="ticket-vat-refusal">
          <Text>{t(failureKey ?? `vat.refusal_${refusal}`)}</Text>
          {retry && (
            <HStack gap="sm" wrap>
              <Button size="sm" variant="outline" disabled={running !== null} onClick={() => void runCheck(tillTicket.getState().ticket, shopCountry)} testId="ticket-vat-retry">
                {t('vat.check_again')}
              </Button>
              {unverified && (
                <Button size="sm" variant="ghost" onClick={() => tillTicket.setVat({ ...ticket.vat, unverifiedAccepted: true })} testId="ticket-vat-continue">
                  {t('vat.continue_unverified')}
                </Button>
              )}
            </HStack>
          )}
        </Callout>
      )}
    </div>
  );
}
