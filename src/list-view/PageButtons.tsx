import { Button, HStack } from '../components';

/** Previous and next around the "page n of m" text, for a list the service hands out a page at a time. */
export function PageButtons({
  page,
  pages,
  onPage,
  texts,
  testId,
}: {
  page: number;
  pages: number;
  onPage: (page: number) => void;
  texts: { previous: string; next: string; page: string };
  testId: string;
}) {
  return (
    <HStack gap="md" align="center">
      <Button variant="secondary" size="sm" disabled={page <= 1} onClick={() => onPage(page - 1)} testId={`${testId}-previous`}>
        {texts.previous}
      </Button>
      <span data-testid={`${testId}-page`}>{texts.page}</span>
      <Button variant="secondary" size="sm" disabled={page >= pages} onClick={() => onPage(page + 1)} testId={`${testId}-next`}>
        {texts.next}
      </Button>
    </HStack>
  );
}
