// The sale body is shared with the till: its schema lives in the core.
export {
  precheckBodySchema,
  saleBodySchema,
  saleLineSchema,
  salePackChoiceSchema,
  salePackSchema,
  salePaymentSchema,
  type ComponentLineBody,
  type PrecheckBody,
  type SaleBody,
  type SaleLineBody,
  type SalePackBody,
  type SalePackChoiceBody,
  type SalePaymentBody,
} from '@tarvo/caisse-core';
