import { Component, lazy, Suspense, useReducer, type ComponentType, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Text } from '../components';
import { ModuleLoadError } from './on-demand.ts';

function LoadFailed({ onRetry }: { onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <Callout tone="error" testId="load-failed">
      <Text>{t('common.load_failed')}</Text>
      <Button variant="outline" onClick={onRetry}>
        {t('common.retry')}
      </Button>
    </Callout>
  );
}

/** Says where a module could not be fetched, with a way to try again; any other error goes on up. */
class LoadBoundary extends Component<{ onRetry: () => void; children: ReactNode }, { error: unknown }> {
  override state: { error: unknown } = { error: null };
  static getDerivedStateFromError(error: unknown) {
    return { error };
  }
  override render() {
    const { error } = this.state;
    if (error === null) return this.props.children;
    if (!(error instanceof ModuleLoadError)) throw error;
    return (
      <LoadFailed
        onRetry={() => {
          this.props.onRetry();
          this.setState({ error: null });
        }}
      />
    );
  }
}

/**
 * A component whose module is fetched the first time it is drawn, `fallback` showing meanwhile;
 * `load` keeps what it fetched (see `onDemand`), so a failed fetch can be tried again.
 */
export function onDemandComponent<Props extends object>(load: () => Promise<ComponentType<Props>>, fallback: ReactNode): ComponentType<Props> {
  const fresh = () => lazy(() => load().then((component) => ({ default: component })));
  let Loaded = fresh();
  return function OnDemandComponent(props: Props) {
    const [, redraw] = useReducer((count: number) => count + 1, 0);
    const retry = () => {
      Loaded = fresh();
      redraw();
    };
    return (
      <LoadBoundary onRetry={retry}>
        <Suspense fallback={fallback}>
          <Loaded {...props} />
        </Suspense>
      </LoadBoundary>
    );
  };
}
