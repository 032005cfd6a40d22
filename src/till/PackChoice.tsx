import type { ProductRecord } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Dialog, Field, Select, VStack } from '../components';
import { packDraftOf, type PackDraft } from './ticket/cart.ts';

type Option = { product: ProductRecord; priceOverrideCents: number | null; extraCents: number };

/** Each slot's options that the catalogue still holds. */
export function packOptions(pack: ProductRecord, articleOf: (id: string) => ProductRecord | undefined): Option[][] {
  return (pack.pack?.slots ?? []).map((slot) =>
    slot.options.flatMap((option) => {
      const product = articleOf(option.product_id);
      return product ? [{ product, priceOverrideCents: option.price_override_cents ?? null, extraCents: option.extra_cents ?? 0 }] : [];
    }),
  );
}

/** The cashier picks one option in each slot that offers several. */
export function PackChoice({ pack, options, onChoose, onClose }: { pack: ProductRecord; options: Option[][]; onChoose: (draft: PackDraft) => void; onClose: () => void }) {
  const { t } = useTranslation();
  const [picked, setPicked] = useState<(string | null)[]>(() => options.map((slot) => (slot.length === 1 ? slot[0]!.product.id : null)));
  const chosen = options.map((slot, index) => slot.find((option) => option.product.id === picked[index]));
  const complete = chosen.every((option) => option !== undefined);
  return (
    <Dialog
      open
      onClose={onClose}
      title={t('ticket.pack_title', { name: pack.name })}
      footer={
        <Button disabled={!complete} onClick={() => onChoose(packDraftOf(pack, chosen as Option[]))} testId="pack-choice-add">
          {t('ticket.pack_add')}
        </Button>
      }
    >
      <VStack gap="md">
        {(pack.pack?.slots ?? []).map((slot, index) => (
          <Field key={index} label={`${slot.name} × ${slot.quantity}`}>
            <Select
              value={picked[index] ?? null}
              onChange={(id) => setPicked((current) => current.map((value, at) => (at === index ? id : value)))}
              options={options[index]!.map((option) => ({ value: option.product.id, label: option.product.name }))}
              placeholder={t('ticket.pack_pick')}
            />
          </Field>
        ))}
      </VStack>
    </Dialog>
  );
}
