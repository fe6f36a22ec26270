/**
 * Reads the release catalogue for the downloads dialog: an earlier read is aborted, a read gives
 * up after 10 s, and only the latest read may store its catalogue or its failure.
 */
import { ref, shallowRef } from 'vue'
import { CatalogueError, readCatalogue, type Catalogue } from './releaseCatalogue'
import { catalogueFetch, downloadOrigin } from './downloadOrigin'

export const CATALOGUE_PATH = '/download/releases.json'
export const READ_TIMEOUT_MS = 10_000

export type CatalogueProblem = 'unavailable' | 'format' | 'invalid'

export function useReleaseCatalogue(
  origin: () => string = downloadOrigin,
  fetcher: (origin: string) => typeof fetch = catalogueFetch,
) {
  const catalogue = shallowRef<Catalogue | null>(null)
  const loading = ref(false)
  const problem = ref<CatalogueProblem | null>(null)
  let sequence = 0
  let controller: AbortController | null = null

  async function load(): Promise<void> {
    controller?.abort()
    const own = new AbortController()
    controller = own
    const id = ++sequence
    const timer = setTimeout(() => own.abort(), READ_TIMEOUT_MS)
    loading.value = true
    problem.value = null
    catalogue.value = null
    const webOrigin = origin()
    try {
      const reply = await fetcher(webOrigin)(`${webOrigin}${CATALOGUE_PATH}`, {
        cache: 'no-store',
        credentials: 'omit',
        signal: own.signal,
      })
      if (!reply.ok) throw new Error(`catalogue ${reply.status}`)
      let body: unknown
      try {
        body = await reply.json()
      } catch {
        body = null
      }
      const read = readCatalogue(body, webOrigin)
      if (id === sequence) catalogue.value = read
    } catch (failure) {
      if (id !== sequence) return
      problem.value = failure instanceof CatalogueError ? failure.reason : 'unavailable'
    } finally {
      clearTimeout(timer)
      if (id === sequence) loading.value = false
    }
  }

  function cancel(): void {
    controller?.abort()
    sequence++
    loading.value = false
  }

  return { catalogue, loading, problem, load, cancel }
}
