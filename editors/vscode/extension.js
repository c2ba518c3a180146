// The Vomarin debugger type: VS Code speaks the Debug Adapter Protocol to the
// engine itself. A launch starts `vomarin --dap ... GAME` (the protocol on its
// standard input and output); an attach connects to an engine already running
// with --dap-port (the token travels in the attach request's arguments) or
// --dap-socket.
'use strict';

const vscode = require('vscode');
const { adapterFor } = require('./adapter');

class VomarinAdapterFactory {
  createDebugAdapterDescriptor(session) {
    const d = adapterFor(session.configuration, process.env);
    if (d.error) throw new Error(d.error);
    if (d.kind === 'executable') return new vscode.DebugAdapterExecutable(d.command, d.args);
    if (d.kind === 'server') return new vscode.DebugAdapterServer(d.port, d.host);
    return new vscode.DebugAdapterNamedPipeServer(d.path);
  }
}

class VomarinConfigurations {
  // F5 without a launch.json: play the workspace's game.
  resolveDebugConfiguration(folder, config) {
    if (!config.type && !config.request && !config.name) {
      config.type = 'vomarin';
      config.request = 'launch';
      config.name = 'Vomarin: play the game';
      config.game = '${workspaceFolder}/game';
    }
    if (config.request === 'attach' && !config.token && process.env.VOMARIN_DAP_TOKEN)
      config.token = process.env.VOMARIN_DAP_TOKEN;
    return config;
  }
}

function activate(context) {
  context.subscriptions.push(
    vscode.debug.registerDebugAdapterDescriptorFactory('vomarin', new VomarinAdapterFactory()),
    vscode.debug.registerDebugConfigurationProvider('vomarin', new VomarinConfigurations()));
}

function deactivate() {}

module.exports = { activate, deactivate };
