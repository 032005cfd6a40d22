// Texts the shop writes into customer e-mails carry no link and no address: a message that looks
// like it points somewhere else is how phishing looks, and mail providers mark it as such.

const WEB_ADDRESS = /https?:\/\/|www\./i;
// Something, "@", something, a dot and at least two letters: "a@b.fr" but neither "a@b" nor "@home".
const EMAIL_ADDRESS_SHAPE = /[^\s@]+@[^\s@]+\.\p{L}{2,}/iu;

/** Whether a text holds a web link or an e-mail address, and so may not go into a customer e-mail. */
export function containsLink(text: string): boolean {
  return WEB_ADDRESS.test(text) || EMAIL_ADDRESS_SHAPE.test(text);
}
