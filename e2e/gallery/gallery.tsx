// The widget kit on one page, for looking at it in a real browser:
// ?lang=de&density=touch&view=kit|overlays
import '../../src/theme.css';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import {
  Badge,
  Button,
  Callout,
  Card,
  Dialog,
  Drawer,
  Field,
  HStack,
  LocaleProvider,
  NumericInput,
  pushToast,
  RadioCards,
  ScrollArea,
  Segmented,
  Select,
  Spinner,
  Switch,
  Text,
  TextInput,
  ToastProvider,
  VStack,
} from '../../src/components';
import { translations } from '../../src/i18n';
import { installTheme } from '../../src/theme-sheet';

const params = new URLSearchParams(location.search);
const language = params.get('lang') ?? 'fr';
document.documentElement.dataset.density = params.get('density') ?? 'standard';

// Sample content standing in for what screens will pass.
const SAMPLES = {
  fr: {
    title: 'Encaissement',
    pay: 'Encaisser',
    hold: 'Mettre en attente',
    cancel: 'Annuler',
    delete: 'Supprimer la ligne',
    more: 'Plus d’options',
    customer: 'Client',
    customerHint: 'Nom, e-mail ou téléphone',
    quantity: 'Quantité',
    discount: 'Remise (%)',
    tooHigh: 'La remise dépasse votre limite de 20 %.',
    payment: 'Moyen de paiement',
    methods: ['Espèces', 'Carte bancaire', 'Chèque'],
    receipt: 'Ticket',
    receiptModes: ['Imprimé', 'E-mail', 'Aucun'],
    printAuto: 'Imprimer automatiquement',
    delivery: 'Livraison',
    pickup: 'Retrait en boutique',
    pickupHint: 'Le client passe prendre sa commande',
    shipping: 'Expédition',
    shippingHint: 'Envoi à l’adresse du client',
    offline: 'Connexion perdue : les ventes restent enregistrées sur ce poste.',
    retry: 'Réessayer',
    saved: 'Vente enregistrée',
    training: 'Mode formation : rien n’est enregistré au journal.',
    error: 'Le terminal de paiement ne répond pas.',
    badges: ['Payé', 'En attente', 'Remboursé', 'Formation'],
    lines: 'Ligne de ticket',
    drawerTitle: 'Fiche article',
    dialogTitle: 'Supprimer la ligne ?',
    dialogText: 'La ligne « Chambre à air 700×25 » sera retirée du ticket.',
    toasts: ['Article ajouté', 'Ticket mis en attente', 'Impression du ticket impossible'],
    undo: 'Annuler',
  },
  de: {
    title: 'Kasse',
    pay: 'Kassieren',
    hold: 'Parken',
    cancel: 'Abbrechen',
    delete: 'Zeile löschen',
    more: 'Weitere Optionen',
    customer: 'Kunde',
    customerHint: 'Name, E-Mail oder Telefon',
    quantity: 'Menge',
    discount: 'Rabatt (%)',
    tooHigh: 'Der Rabatt überschreitet Ihre Grenze von 20 %.',
    payment: 'Zahlungsart',
    methods: ['Bargeld', 'Bankkarte', 'Scheck'],
    receipt: 'Beleg',
    receiptModes: ['Gedruckt', 'E-Mail', 'Keiner'],
    printAuto: 'Automatisch drucken',
    delivery: 'Lieferung',
    pickup: 'Abholung im Geschäft',
    pickupHint: 'Der Kunde holt seine Bestellung ab',
    shipping: 'Versand',
    shippingHint: 'Versand an die Adresse des Kunden',
    offline: 'Verbindung verloren: Verkäufe bleiben auf diesem Gerät gespeichert.',
    retry: 'Erneut versuchen',
    saved: 'Verkauf gespeichert',
    training: 'Schulungsmodus: Nichts wird im Journal gespeichert.',
    error: 'Das Kartenterminal antwortet nicht.',
    badges: ['Bezahlt', 'Ausstehend', 'Erstattet', 'Schulung'],
    lines: 'Belegzeile',
    drawerTitle: 'Artikelblatt',
    dialogTitle: 'Zeile löschen?',
    dialogText: 'Die Zeile „Schlauch 700×25“ wird vom Beleg entfernt.',
    toasts: ['Artikel hinzugefügt', 'Beleg geparkt', 'Beleg kann nicht gedruckt werden'],
    undo: 'Rückgängig',
  },
}[language === 'de' ? 'de' : 'fr'];

function Kit() {
  const [name, setName] = useState('Léa Martin');
  const [quantity, setQuantity] = useState('2');
  const [discount, setDiscount] = useState('25');
  const [method, setMethod] = useState<string | null>('card');
  const [mode, setMode] = useState('print');
  const [auto, setAuto] = useState(true);
  const [delivery, setDelivery] = useState<'pickup' | 'shipping'>('pickup');
  return (
    <main style={{ padding: 24, display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 24, alignItems: 'start' }}>
      <VStack gap="lg">
        <Text size="title" as="h1">
          {SAMPLES.title}
        </Text>
        <HStack gap="sm" wrap>
          <Button>{SAMPLES.pay}</Button>
          <Button variant="accent">{SAMPLES.pay}</Button>
          <Button variant="secondary">{SAMPLES.hold}</Button>
          <Button variant="outline">{SAMPLES.cancel}</Button>
          <Button variant="soft">{SAMPLES.hold}</Button>
          <Button variant="ghost">{SAMPLES.cancel}</Button>
          <Button variant="link">{SAMPLES.more}</Button>
        </HStack>
        <HStack gap="sm" wrap>
          <Button tone="negative" variant="primary">
            {SAMPLES.delete}
          </Button>
          <Button tone="warning" variant="soft">
            {SAMPLES.hold}
          </Button>
          <Button tone="training" variant="primary">
            {SAMPLES.pay}
          </Button>
          <Button size="xs" variant="secondary">
            xs
          </Button>
          <Button size="sm" variant="secondary" testId="small-button">
            sm
          </Button>
          <Button size="lg">lg</Button>
        </HStack>
        <HStack gap="sm" wrap>
          <Button disabled>{SAMPLES.pay}</Button>
          <Button softDisabled>{SAMPLES.pay}</Button>
          <Button variant="secondary" pressed>
            {SAMPLES.hold}
          </Button>
          <Badge tone="success" dot>
            {SAMPLES.badges[0]}
          </Badge>
          <Badge tone="warning">{SAMPLES.badges[1]}</Badge>
          <Badge tone="info">{SAMPLES.badges[2]}</Badge>
          <Badge tone="training" dot>
            {SAMPLES.badges[3]}
          </Badge>
        </HStack>
        <Callout tone="warning" action={<Button variant="secondary">{SAMPLES.retry}</Button>}>
          {SAMPLES.offline}
        </Callout>
        <Callout tone="error">{SAMPLES.error}</Callout>
        <Callout tone="training" variant="pill">
          {SAMPLES.training}
        </Callout>
        <Card>
          <HStack justify="space-between">
            <Text weight="semibold">{SAMPLES.lines}</Text>
            <Text mono>42,90 €</Text>
          </HStack>
          <Spinner showLabel />
        </Card>
        <ScrollArea maxHeight={120} showMore>
          {Array.from({ length: 14 }, (_, index) => (
            <div key={index} style={{ padding: '6px 0', borderBottom: '1px solid var(--color-beige-200)' }}>
              {SAMPLES.lines} {index + 1}
            </div>
          ))}
        </ScrollArea>
      </VStack>
      <VStack gap="lg">
        <Field label={SAMPLES.customer} hint={SAMPLES.customerHint}>
          <TextInput value={name} onChange={setName} />
        </Field>
        <HStack gap="md" align="flex-start">
          <Field label={SAMPLES.quantity} width="sm">
            <NumericInput value={quantity} onChange={setQuantity} min={1} steppers keypad />
          </Field>
          <Field label={SAMPLES.discount} error={SAMPLES.tooHigh} width="sm">
            <NumericInput value={discount} onChange={setDiscount} decimals={2} />
          </Field>
        </HStack>
        <Field label={SAMPLES.payment}>
          <Select
            value={method}
            onChange={setMethod}
            options={[
              { value: 'cash', label: SAMPLES.methods[0]! },
              { value: 'card', label: SAMPLES.methods[1]! },
              { value: 'cheque', label: SAMPLES.methods[2]! },
            ]}
          />
        </Field>
        <Field label={SAMPLES.receipt} composite>
          <Segmented
            value={mode}
            onChange={setMode}
            options={[
              { value: 'print', label: SAMPLES.receiptModes[0] },
              { value: 'email', label: SAMPLES.receiptModes[1] },
              { value: 'none', label: SAMPLES.receiptModes[2] },
            ]}
          />
        </Field>
        <HStack gap="md">
          <Switch checked={auto} onChange={setAuto} label={SAMPLES.printAuto} />
          <Text>{SAMPLES.printAuto}</Text>
        </HStack>
        <Field label={SAMPLES.delivery} composite>
          <RadioCards
            value={delivery}
            onChange={setDelivery}
            options={[
              { value: 'pickup', label: SAMPLES.pickup, hint: SAMPLES.pickupHint },
              { value: 'shipping', label: SAMPLES.shipping, hint: SAMPLES.shippingHint },
            ]}
          />
        </Field>
      </VStack>
    </main>
  );
}

function Overlays() {
  const [drawer, setDrawer] = useState(true);
  const [dialog, setDialog] = useState(true);
  return (
    <>
      <Kit />
      <Drawer open={drawer} onClose={() => setDrawer(false)} title={SAMPLES.drawerTitle} subtitle="Chambre à air 700×25" showClose>
        <Field label={SAMPLES.quantity}>
          <NumericInput value="1" onChange={() => {}} steppers />
        </Field>
      </Drawer>
      <Dialog
        open={dialog}
        onClose={() => setDialog(false)}
        title={SAMPLES.dialogTitle}
        subtitle={SAMPLES.dialogText}
        showClose
        footer={
          <>
            <Button variant="secondary" onClick={() => setDialog(false)}>
              {SAMPLES.cancel}
            </Button>
            <Button tone="negative" onClick={() => setDialog(false)}>
              {SAMPLES.delete}
            </Button>
          </>
        }
      />
    </>
  );
}

installTheme();
await translations.changeLanguage(language).catch(() => {});
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <ToastProvider>{params.get('view') === 'overlays' ? <Overlays /> : <Kit />}</ToastProvider>
    </LocaleProvider>
  </I18nextProvider>,
);
if (params.get('view') === 'overlays') {
  pushToast({ message: SAMPLES.toasts[0]!, durationMs: 60_000 });
  pushToast({ message: SAMPLES.toasts[1]!, tone: 'info', durationMs: 60_000, action: { label: SAMPLES.undo, onPress: () => {} } });
  pushToast({ message: SAMPLES.toasts[2]!, tone: 'error', durationMs: 60_000 });
}
document.body.dataset.ready = 'true';
