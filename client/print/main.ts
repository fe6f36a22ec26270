import { DESKTOP_BRIDGE_KEY } from '@/core/desktopStart'
import { autoPrint, readDocumentRecord, showDocument, type DocumentCommands } from './documentPage'

interface DesktopBridge {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>
}

function invoke(command: string): Promise<unknown> {
  const bridge = (window as unknown as Record<string, DesktopBridge | undefined>)[DESKTOP_BRIDGE_KEY]
  return bridge ? bridge.invoke(command) : Promise.reject(new Error('desktop shell not present'))
}

const record = readDocumentRecord()
if (record) {
  const commands: DocumentCommands = {
    print: () => invoke('print_document'),
    close: () => invoke('close_document'),
  }
  showDocument(record, commands)
  if (record.autoPrint) void autoPrint(commands)
}
