/** A country's flag, drawn from the flags the page ships; the country's name is said beside it. */
export function Flag({ country }: { country: string }) {
  return <img className="cd-flag" src={`/flags/${country.toLowerCase()}.svg`} alt="" aria-hidden="true" data-country={country} />;
}
