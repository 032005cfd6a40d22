import { z } from 'zod';

const address = z.email();

/** A well-formed e-mail address, blanks around it aside: the one rule of the till and the service. */
export function isEmailAddress(text: string): boolean {
  return address.safeParse(text.trim()).success;
}
