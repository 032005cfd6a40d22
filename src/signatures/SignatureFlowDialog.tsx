import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, Field, HStack, Segmented, Spinner, Text, TextInput, VStack } from '../components';
import { clampAspect, SignaturePad, subscribeTypedStatus, typedStatus } from '../components/SignaturePad';
import { useDisplayPresent } from '../customer-display/controller/display-access.ts';
import type { SignaturePreview } from './signature.api.ts';
import { paperTexts } from './signature-errors.ts';
import type { Capture, FlowState, SignatureCaptureFlow } from './signature-flow.ts';
import './signatures.css';

interface StepProps {
  flow: SignatureCaptureFlow;
  state: FlowState;
}

/** The document's lines in a box that says when more is below. */
function Summary({ preview }: { preview: SignaturePreview }) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const [moreBelow, setMoreBelow] = useState(false);
  const measure = () => {
    const element = box.current;
    if (element) setMoreBelow(element.scrollTop + element.clientHeight < element.scrollHeight - 2);
  };
  useEffect(measure, [preview.summary]);
  const [first, ...rest] = preview.summary;
  return (
    <VStack gap="xs">
      <div className="tv-signature-summary" ref={box} onScroll={measure} data-testid="signature-summary">
        <Text weight="semibold">{preview.title}</Text>
        {first !== undefined && <Text weight="medium">{first}</Text>}
        {rest.map((line, index) => (
          <Text key={index}>{line}</Text>
        ))}
      </div>
      {moreBelow && (
        <Text size="caption" tone="muted">
          {t('signature.scroll_hint')}
        </Text>
      )}
    </VStack>
  );
}

function FormStep({ flow, state }: StepProps) {
  const { t } = useTranslation();
  const quote = state.request?.kind === 'quote_acceptance';
  const notice = state.step.name === 'form' ? state.step.notice : null;
  return (
    <VStack gap="md">
      {notice && <Callout tone="warning">{t('signature.display_cancelled')}</Callout>}
      <Summary preview={state.preview!} />
      <Field label={t(state.guardianOn ? 'signature.signer_minor_label' : 'signature.signer_label')}>
        <TextInput value={state.signerName} onChange={(name) => flow.setSignerName(name)} testId="signature-signer" />
      </Field>
      {state.guardianOn ? (
        <Field label={t('signature.guardian_label')}>
          <TextInput value={state.guardianName} onChange={(name) => flow.setGuardianName(name)} testId="signature-guardian" />
        </Field>
      ) : (
        <Button variant="link" onClick={() => flow.setGuardianOn(true)} testId="signature-guardian-link">
          {t('signature.guardian_link')}
        </Button>
      )}
      {state.formProblem && (
        <Text tone="warning" size="caption">
          {t(state.formProblem)}
        </Text>
      )}
      <VStack gap="sm">
        <Button fullWidth softDisabled={!flow.signerReady()} onClick={() => flow.signOnTill()} testId="signature-on-till">
          {t('signature.sign_on_till')}
        </Button>
        {flow.displayOffered() && (
          <Button fullWidth variant="secondary" softDisabled={!flow.signerReady()} onClick={() => flow.signOnDisplay()} testId="signature-on-display">
            {t('signature.sign_on_display')}
          </Button>
        )}
        <HStack gap="sm" justify="space-between" wrap>
          <Button variant="outline" softDisabled={!flow.signerReady()} onClick={() => flow.signOnPaper()} testId="signature-on-paper">
            {t('signature.sign_on_paper')}
          </Button>
          <HStack gap="xs" align="center">
            <Text size="caption" tone="muted">
              {t('signature.without_caption')}
            </Text>
            <Button variant="ghost" onClick={() => flow.continueWithoutSignature()} testId="signature-without">
              {t(quote ? 'signature.validate_without' : 'signature.continue_without')}
            </Button>
          </HStack>
        </HStack>
      </VStack>
    </VStack>
  );
}

const FALLBACK_KEYS = {
  display_lost: 'signature.fallback_display_lost',
  display_silent: 'signature.fallback_display_silent',
  display_unreadable: 'signature.fallback_display_unreadable',
} as const;

function PadStep({ flow, state }: StepProps) {
  const { t } = useTranslation();
  const name = flow.signingName();
  const status = useSyncExternalStore(subscribeTypedStatus, () => typedStatus(name));
  const typingUnavailable = status === 'unsupported' || status === 'failed';
  const method = typingUnavailable ? 'drawn' : state.method;
  const kind = state.request!.kind;
  const fallback = state.step.name === 'pad' ? state.step.fallback : null;
  const guardian = state.guardianOn && state.guardianName.trim() ? state.guardianName.trim() : null;
  const names = { name: state.signerName.trim(), guardian: guardian ?? '' };
  return (
    <div className="tv-signature-pad-step">
      <VStack gap="sm" className="tv-signature-pad-step__column">
        <Text size="section" weight="semibold">
          {t(`customerDisplay.signature_act_${kind}`)}
        </Text>
        <Text tone="muted">{t(`customerDisplay.signature_effect_${kind}`)}</Text>
        {fallback && <Callout tone="warning">{t(FALLBACK_KEYS[fallback])}</Callout>}
        <Summary preview={state.preview!} />
      </VStack>
      <VStack gap="sm" className="tv-signature-pad-step__column">
        <Segmented
          label={t('signature.method_label')}
          value={method}
          onChange={(next) => flow.setMethod(next)}
          options={[
            { value: 'drawn', label: t('signature.method_drawn'), testId: 'signature-method-drawn' },
            { value: 'typed', label: t('signature.method_typed'), disabled: typingUnavailable, testId: 'signature-method-typed' },
          ]}
        />
        {typingUnavailable && (
          <Text size="caption" tone="muted">
            {t(status === 'unsupported' ? 'signature.typed_unsupported' : 'signature.typed_failed')}
          </Text>
        )}
        <SignaturePad
          value={state.drawing}
          onChange={(drawing) => flow.setDrawing(drawing)}
          signerName={state.signerName}
          guardianName={guardian ?? undefined}
          method={method}
          typedReady={status === 'ready'}
          label={t(guardian ? 'signature.pad_label_guardian' : 'signature.pad_label', names)}
          signerLine={t(guardian ? 'signature.signer_line_guardian' : 'signature.signer_line', names)}
          tooShortHint={t('signature.pad_too_short')}
          clearLabel={t('signature.clear')}
          placeholder={t('signature.pad_placeholder')}
        />
        <label className="tv-signature-consent">
          <input type="checkbox" checked={state.consent} onChange={(event) => flow.setConsent(event.target.checked)} data-testid="signature-consent" />
          <Text>{state.preview!.consent_text}</Text>
        </label>
        {state.padProblem && (
          <Text tone="warning" size="caption">
            {t(state.padProblem)}
          </Text>
        )}
        <HStack gap="sm" justify="flex-end">
          <Button variant="ghost" onClick={() => flow.back()}>
            {t('signature.back')}
          </Button>
          <Button onClick={() => void flow.confirmPad()} testId="signature-validate">
            {t('signature.validate')}
          </Button>
        </HStack>
      </VStack>
    </div>
  );
}

function DisplayStep({ flow, state }: StepProps) {
  const { t } = useTranslation();
  return (
    <VStack gap="md" align="center">
      <Spinner />
      <Text size="section" weight="semibold">
        {t('signature.display_waiting', { name: flow.signingName() || state.signerName })}
      </Text>
      <Text tone="muted">{t('signature.display_wait_hint')}</Text>
      <HStack gap="sm">
        <Button variant="outline" onClick={() => flow.cancelDisplay()} testId="signature-cancel-request">
          {t('signature.cancel_request')}
        </Button>
        <Button variant="secondary" onClick={() => flow.signOnTill()}>
          {t('signature.sign_on_till')}
        </Button>
      </HStack>
    </VStack>
  );
}

/** The captured image, shown read-only in the pad's frame. */
function CapturedSignature({ capture }: { capture: Capture }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    const address = URL.createObjectURL(capture.png);
    setUrl(address);
    return () => URL.revokeObjectURL(address);
  }, [capture.png]);
  const aspect = capture.method === 'drawn' ? Math.min(8, Math.max(2, clampAspect(capture.drawing.aspect, 1))) : 3;
  return (
    <div className="tv-signature-review" style={{ aspectRatio: String(aspect) }} data-testid="signature-review-image">
      {url && <img src={url} alt="" />}
    </div>
  );
}

function ReviewStep({ flow, state }: StepProps) {
  const { t } = useTranslation();
  if (state.step.name !== 'review') return null;
  const { capture } = state.step;
  return (
    <VStack gap="md">
      <CapturedSignature capture={capture} />
      <Text>{t(capture.channel === 'till_screen' ? 'signature.review_till' : 'signature.review_display', { name: flow.signingName() })}</Text>
      <HStack gap="sm" justify="flex-end">
        <Button variant="outline" onClick={() => flow.redo()} testId="signature-redo">
          {t(flow.displayOffered() ? 'signature.redo' : 'signature.sign_on_till')}
        </Button>
        <Button onClick={() => flow.confirmReview()} testId="signature-review-validate">
          {t('signature.validate')}
        </Button>
      </HStack>
    </VStack>
  );
}

function FailedStep({ flow, state }: StepProps) {
  const { t } = useTranslation();
  if (state.step.name !== 'failed') return null;
  const { error } = state.step;
  return (
    <VStack gap="md">
      <Callout tone="error" testId="signature-failed">
        {t(error.key, error.values)}
      </Callout>
      <HStack gap="sm" justify="flex-end">
        {error.next === 'review_document' && <Button onClick={() => flow.reviewDocument()}>{t('signature.review_document')}</Button>}
        {error.next === 'continue' && <Button onClick={() => flow.continueUnrecorded()}>{t('signature.continue')}</Button>}
        {error.next === 'retry' && (
          <>
            <Button variant="ghost" onClick={() => flow.back()}>
              {t('signature.back')}
            </Button>
            <Button onClick={() => flow.retry()} testId="signature-retry">
              {t('signature.retry')}
            </Button>
          </>
        )}
      </HStack>
    </VStack>
  );
}

function PaperStep({ flow, state }: StepProps) {
  const { t } = useTranslation();
  const texts = paperTexts(state.request!.kind);
  return (
    <VStack gap="md">
      <Summary preview={state.preview!} />
      <Text>{t(texts.instruction)}</Text>
      {state.paperProblem && <Callout tone="warning">{t(state.paperProblem)}</Callout>}
      <HStack gap="sm" justify="space-between" wrap>
        <Button variant="outline" onClick={() => void flow.printPaper()} disabled={state.printing} testId="signature-print-paper">
          {t(texts.print)}
        </Button>
        <HStack gap="sm">
          <Button variant="ghost" onClick={() => flow.back()}>
            {t('signature.back')}
          </Button>
          <Button onClick={() => flow.confirmPaper()} testId="signature-paper-signed">
            {t('signature.paper_signed')}
          </Button>
        </HStack>
      </HStack>
    </VStack>
  );
}

function StepBody({ flow, state }: StepProps) {
  const { t } = useTranslation();
  const { step } = state;
  if (state.alreadySigned && step.name === 'form') {
    return (
      <VStack gap="md">
        <Summary preview={state.preview!} />
        <Callout tone="info">{t('signature.already_signed')}</Callout>
        <HStack justify="flex-end">
          <Button onClick={() => flow.acknowledgeAlreadySigned()} testId="signature-already-continue">
            {t('signature.continue')}
          </Button>
        </HStack>
      </VStack>
    );
  }
  switch (step.name) {
    case 'loading':
      return (
        <HStack gap="sm" align="center">
          <Spinner />
          <Text>{t('signature.preparing')}</Text>
        </HStack>
      );
    case 'load_failed':
      return (
        <VStack gap="md">
          <Callout tone="error">{t(step.errorKey)}</Callout>
          <HStack gap="sm" justify="flex-end">
            <Button variant="ghost" onClick={() => flow.continueWithoutDocument()}>
              {t('signature.continue_without')}
            </Button>
            <Button onClick={() => flow.retryPreview()}>{t('signature.retry')}</Button>
          </HStack>
        </VStack>
      );
    case 'form':
      return <FormStep flow={flow} state={state} />;
    case 'pad':
      return <PadStep flow={flow} state={state} />;
    case 'display':
      return <DisplayStep flow={flow} state={state} />;
    case 'review':
      return <ReviewStep flow={flow} state={state} />;
    case 'sending':
      return (
        <HStack gap="sm" align="center">
          <Spinner />
          <Text>{t('signature.sending')}</Text>
        </HStack>
      );
    case 'failed':
      return <FailedStep flow={flow} state={state} />;
    case 'paper':
      return <PaperStep flow={flow} state={state} />;
    case 'settled':
      return null;
  }
}

/** The signature flow as a dialog, drawn by the screen that asked; the pad takes the whole width. */
export function SignatureFlowDialog({ flow, state }: StepProps) {
  const { t } = useTranslation();
  // Drawn again when a display comes or goes, so that its button follows.
  useDisplayPresent();
  if (!state.request) return null;
  const onPad = state.step.name === 'pad';
  return (
    <Dialog
      open
      width={onPad ? 1200 : 560}
      title={t(`signature.doc_kind_${state.request.kind}`)}
      // Escape on the pad goes back to the form; elsewhere it closes (never while recording).
      onClose={() => (onPad ? flow.back() : flow.close())}
      dismissible={state.step.name !== 'sending'}
      showClose={state.step.name !== 'sending'}
      testId="signature-flow"
    >
      <StepBody flow={flow} state={state} />
    </Dialog>
  );
}
