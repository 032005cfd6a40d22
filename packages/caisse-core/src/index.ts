// The money, tax, payment and pricing rules shared by the till and the service.

export * from './money/rounding.ts';
export * from './money/currencies.ts';
export * from './money/parse.ts';
export * from './money/format.ts';
export * from './money/displayLocale.ts';

export * from './vat/vocabulary.ts';
export * from './vat/rateKey.ts';
export * from './vat/split.ts';
export * from './vat/treatments.ts';
export * from './vat/vatNumber.ts';
export * from './vat/exemption.ts';
export * from './vat/vatSummary.ts';
export * from './fiscal/closureBlock.ts';

export * from './countries/sets.ts';
export * from './countries/profile.ts';
export * from './countries/validators.ts';
export * from './countries/lookup.ts';
export * from './countries/documentMentions.ts';

export * from './pricing/allocate.ts';
export * from './pricing/reduction.ts';
export * from './pricing/priceSale.ts';
export * from './pricing/discountPolicy.ts';
export * from './pricing/shares.ts';
export * from './pricing/pack.ts';
export * from './pricing/ticketPricing.ts';

export * from './payments/methods.ts';
export * from './payments/labels.ts';
export * from './payments/schemes.ts';
export * from './payments/tenders.ts';
export * from './payments/tenderSettings.ts';
export * from './payments/corrections.ts';
export * from './payments/correctionRequests.ts';
export * from './payments/cash.ts';

export * from './schemas/fields.ts';
export * from './schemas/paymentTenders.ts';
export * from './schemas/customerDisplay.ts';
export * from './schemas/listViews.ts';
export * from './schemas/notifications.ts';
export * from './schemas/todayWidgets.ts';
export * from './schemas/globalSearch.ts';
export * from './schemas/help.ts';
export * from './schemas/signatures.ts';
export * from './schemas/journalVerification.ts';
export * from './schemas/saleBody.ts';

export * from './tradeIns/tradeInWire.ts';
export * from './tradeIns/sellerRules.ts';
export * from './tradeIns/tradeInPreset.ts';
export * from './tradeIns/tradeInDuplicates.ts';
export * from './tradeIns/registerEntry.ts';

export * from './customers/customerInput.ts';

export * from './realtime/changeKinds.ts';

export * from './catalogue/productRecord.ts';

export * from './stock/reasons.ts';
export * from './stock/movementInput.ts';
export * from './stock/stockStatus.ts';
export * from './stock/stockDocument.ts';
export * from './stock/movementRecord.ts';

export * from './csv/csv.ts';
export * from './accounting/exportFormats.ts';
export * from './accounting/entriesFile.ts';
export * from './accounting/textBytes.ts';
export * from './accounting/mappingBodies.ts';
export * from './customers/listQuery.ts';
export * from './segments/index.ts';
export * from './journal/entry.ts';
export * from './journal/filter.ts';
export * from './journal/exportQuery.ts';
export * from './json/canonicalJson.ts';

export * from './text/headerFold.ts';
export * from './text/linkRule.ts';
export * from './text/messageTemplate.ts';
export * from './text/emailAddress.ts';
export * from './accountant/accountantSend.ts';
export * from './attestation/attestation.ts';
export * from './engraving/markings.ts';
export * from './engraving/saleMarkings.ts';
export * from './archive/archiveExport.ts';
export * from './archive/trainingJournal.ts';
export * from './text/claimCode.ts';

export * from './languages/languages.ts';
export * from './access/permissionFlags.ts';
export * from './catalogue/taxonomy/node.ts';
export * from './catalogue/taxonomy/search.ts';
export * from './catalogue/taxonomy/highlight.ts';
export * from './catalogue/taxonomy/browse.ts';
export * from './catalogue/taxonomy/trades.ts';
export * from './catalogue/taxonomy/templates.ts';
export * from './catalogue/taxonomy/requests.ts';
export * from './catalogue/packComposition.ts';
export * from './catalogue/productInput.ts';
export * from './catalogue/variantInput.ts';
export * from './catalogue/productBatch.ts';
export * from './catalogue/quickArticle.ts';
export * from './catalogue/productDocument.ts';

export * from './priceRules/effects.ts';
export * from './priceRules/scope.ts';
export * from './priceRules/conditions.ts';
export * from './priceRules/ladder.ts';
export * from './priceRules/input.ts';
export * from './priceRules/compile.ts';
export * from './priceRules/evaluate.ts';
export * from './priceRules/rulebook.ts';
export * from './priceRules/ticket.ts';
export * from './priceRules/displayPrice.ts';

export * from './text/searchFold.ts';
export * from './search/barcodeForms.ts';
export * from './search/query.ts';
export * from './search/plan.ts';
export * from './search/trigrams.ts';
export * from './search/run.ts';
export * from './search/catalogueFields.ts';
export * from './calendar/businessDay.ts';
export * from './cash/session.ts';
export * from './cash/movements.ts';
export * from './cash/cheques.ts';
export * from './rental/cautions.ts';

export * from './printing/printRow.ts';
export * from './printing/printText.ts';
export * from './printing/bareLetter.ts';
export * from './printing/escPos.ts';
export * from './printing/testPages.ts';
export * from './barcode/barcode.ts';
export * from './printing/paper.ts';
export * from './printing/labels.ts';
export * from './printing/documentContext.ts';
export * from './printing/documentFormat.ts';
export * from './printing/rowBuilder.ts';
export * from './printing/shopHeader.ts';
export * from './printing/vatSummaryTable.ts';
export * from './printing/receiptLayout.ts';
export * from './printing/giftCardSlip.ts';
export * from './printing/sampleReceipt.ts';
export * from './printing/receiptScanCode.ts';
export * from './documents/documentNumbers.ts';
export * from './documents/documentReferences.ts';
export * from './storedValue/storedValueCodes.ts';
export * from './storedValue/giftCardRules.ts';
export * from './scan/scanCodes.ts';

export * from './promo/promoCodes.ts';

export * from './refunds/refundModes.ts';
export * from './refunds/tradeInShare.ts';
export * from './refunds/settlementPlanner.ts';
export * from './refunds/refundReasons.ts';
export * from './refunds/refundRequest.ts';
export * from './refunds/refundKeys.ts';
export * from './refunds/refundAmounts.ts';
export * from './refunds/tradeInUnwind.ts';
export * from './refunds/exchangeSettlement.ts';
export * from './refunds/returnRequest.ts';
export * from './refunds/returnSettlementWire.ts';

export * from './invoices/invoiceRecord.ts';
export * from './invoices/invoiceChain.ts';
export * from './invoices/invoiceEligibility.ts';
