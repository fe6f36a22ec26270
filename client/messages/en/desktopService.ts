import type { MessageTree } from '../types'

export default {
  desktopService: {
    title: 'Local service unavailable',
    portTaken:
      'Port 3000 is held by another program that cannot prove it is your Velmoria service on this computer. To protect your password and sign-in, the app sends it nothing.',
    failed: 'The local service did not start: {detail}',
    consequence:
      'Velmoria is running without its local service: you cannot sign in and your local records and todos cannot be read for now, but your data is safe. Close the program holding the port or fix the problem, then restart Velmoria.',
    dismiss: 'Got it',
  },
} satisfies MessageTree
