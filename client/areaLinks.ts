// What lower areas take of higher ones, handed to them when the application starts. Each part is
// its own chunk, loaded by the first page that asks for it.
import { installRecordLinks } from '@/records/links'

export function installAreaLinks(): void {
  installRecordLinks(() => import('./recordLinks').then((module) => module.recordLinks))
}
