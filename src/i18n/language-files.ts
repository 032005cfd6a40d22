import type { TranslationTree } from './resources';

/** Every translation file fetched on demand: the other languages' files and the French ones left out of the start. */
export const languageFiles: Record<string, () => Promise<TranslationTree>> = {
  ...import.meta.glob<TranslationTree>(['./locales/*/*.json', '!./locales/fr/*.json'], { import: 'default' }),
  ...import.meta.glob<TranslationTree>('./locales/fr/{accountant_send,accounting,accueil,archive,atelier,attestation,balance,caisse,card_refund,cash,cash_settings,catalogue,catalogue_template,caution,cheque,closures,customer,customerDisplay,customer_form,customer_messages,customer_sheet,date_filter,diagnostics,displayCustom,document_export,email,end_of_day,feedbackSound,gift_card_design,gift_receipt,guided,help,image_input,inventory,invoice,journal,list_view,location,maintenance,markings,nav,notifications,payment_tenders,price_check,printer,product,product_documents,promo,quote,receipt_delivery,reservations,return,saved_views,search,segments,session,settings,signature,special_order,stats,stats_export,stock_adjust,stock_exit,stock_movement,stock_movements,stored_value,stripe,supply,support,taxonomy,ticket,trade_in_register,trades,training_journal,units,unsaved,update,users,vat,vat_proof}.json', { import: 'default' }),
};
