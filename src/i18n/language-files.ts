import type { TranslationTree } from './resources';

/** Every translation file fetched on demand: the other languages' files and the French ones left out of the start. */
export const languageFiles: Record<string, () => Promise<TranslationTree>> = {
  ...import.meta.glob<TranslationTree>(['./locales/*/*.json', '!./locales/fr/*.json'], { import: 'default' }),
  ...import.meta.glob<TranslationTree>('./locales/fr/{accueil,atelier,balance,cash,cash_settings,catalogue_template,cheque,closures,customer,customerDisplay,customer_messages,date_filter,diagnostics,displayCustom,email,end_of_day,feedbackSound,gift_receipt,guided,image_input,inventory,invoice,journal,list_view,location,nav,price_check,printer,product,product_documents,receipt_delivery,reservations,saved_views,settings,special_order,stats,stock_adjust,stock_exit,stock_movement,stock_movements,supply,taxonomy,ticket,trade_in_register,trades,units,unsaved}.json', { import: 'default' }),
};
