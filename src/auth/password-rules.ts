export const MIN_PASSWORD_LENGTH = 8;
export const NAME_MAX_LENGTH = 80;

/** Characters as people count them (an accented letter is one), not bytes. */
export const isLongEnough = (password: string) => [...password].length >= MIN_PASSWORD_LENGTH;

/** The text key of what is wrong with a new password and its confirmation, or null. */
export function newPasswordProblem(password: string, confirmation: string): 'first_login.password_too_short' | 'first_login.password_mismatch' | null {
  if (!isLongEnough(password)) return 'first_login.password_too_short';
  return password === confirmation ? null : 'first_login.password_mismatch';
}
